// Paying people: the bank's direct-credit files of a run and a run's cheques
// as a PDF, each beside a baseline doing the same output with nothing in
// between.
//   - direct credits: building and writing the Bank Of Valletta detail and
//     header files for N employees, beside writing the same bytes to the
//     same files with QFile;
//   - cheques: the cheque pages for M employees written as a PDF through the
//     page model, beside drawing the same texts at the same places in the
//     same fonts straight onto a QPdfWriter.
//
//   bench_pay [N [M]]    N employees paid by credit (default 5000), M by cheque (default 1000)
#include "Harness.h"

#include "addins/chq/Cheques.h"
#include "addins/drcr/DirectCredits.h"
#include "reports/Render.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace lark;

namespace {

const char* const kNames[] = {"Joseph", "Maria", "Carmel", "Rita", "Paul", "Doris", "Anthony", "Josephine"};
const char* const kSurnames[] = {"Borg", "Camilleri", "Vella", "Farrugia", "Zammit", "Galea", "Micallef", "Grech"};

Money netOf(int i) { return Money::fromCents(50000 + (i * 7919) % 900000); }

std::vector<drcr::Payee> creditPayees(int n)
{
    std::vector<drcr::Payee> out;
    out.reserve(std::size_t(n));
    for (int i = 1; i <= n; ++i) {
        out.push_back({i, QString::fromLatin1(kNames[i % 8]), QString::fromLatin1(kSurnames[(i / 8) % 8]),
                       QStringLiteral("22 Bank"), QStringLiteral("40%1").arg(i, 14, 10, QLatin1Char('0')), netOf(i)});
    }
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every text of every page drawn straight onto a PDF writer in the fonts
// the page model asks for: what writing the cheques' PDF cannot do faster.
void drawDirectly(const reports::PageModel& model, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    const reports::Page& first = model.pages.front();
    writer.setPageLayout(first.layout());
    QPainter painter(&writer);
    painter.scale(writer.resolution() / 96.0, writer.resolution() / 96.0);  // units to device pixels
    bool firstPage = true;
    for (const reports::Page& page : model.pages) {
        if (!firstPage)
            writer.newPage();
        firstPage = false;
        for (const reports::Item& item : page.items) {
            const reports::TextItem* t = item.text();
            painter.setFont(reports::fontFor(t->style, &writer));
            painter.drawText(t->rect, int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine, t->text);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int credits = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int cheques = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QTemporaryDir dir;

    // Direct credits.
    const std::vector<drcr::Payee> payees = creditPayees(credits);
    const drcr::Employer employer{QStringLiteral("22"), QStringLiteral("4001234567890123"), QStringLiteral("ABC123"),
                                  QStringLiteral("Bench Company Limited"), QString()};
    const QDate payDate(2026, 1, 30);
    const drcr::CreditFiles files = drcr::creditFiles(drcr::BankFormat::BankOfValletta, dir.path(), employer);
    drcr::CreditBatch batch;
    QString error;
    const double credit = bench::timePerItem(credits, [&] {
        batch = drcr::buildBatch(drcr::BankFormat::BankOfValletta, employer, payees, payDate,
                                 payroll::Frequency::Monthly, 2026, 1);
        if (!drcr::writeBatch(batch, files, &error))
            throw std::runtime_error(error.toStdString());
    });
    const double creditBase = bench::timePerItem(credits, [&] {
        if (!writeBytes(files.detail, batch.detail) || !writeBytes(files.header, batch.header))
            throw std::runtime_error("cannot write the baseline's files");
    });
    std::printf("%d credits, %d records, %lld detail bytes, %lld error lines\n", credits, batch.count,
                (long long)batch.detail.size(), (long long)batch.errors.size());
    bench::report("direct-credit files (BOV)", credit, "the same bytes written", creditBase);

    // Cheques.
    std::vector<chq::ChequePayee> chequePayees;
    for (int i = 1; i <= cheques; ++i)
        chequePayees.push_back({i, QString::fromLatin1(kNames[i % 8]), QString::fromLatin1(kSurnames[(i / 8) % 8]),
                                i % 2 ? QStringLiteral("Male") : QStringLiteral("Female"), netOf(i)});
    const QString pdf = dir.filePath(QStringLiteral("cheques.pdf"));
    reports::PageModel model;
    const double chequeNs = bench::timePerItem(
        cheques,
        [&] {
            model = {};
            for (const chq::ChequePayee& p : chequePayees)
                model.pages.push_back(chq::chequePage(chq::ChequeLayout::BankOfValletta, p, payDate, 0, 0));
            if (!reports::writePdf(model, pdf, &error))
                throw std::runtime_error(error.toStdString());
        },
        3);
    const qint64 pdfBytes = QFile(pdf).size();
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    const double chequeBase = bench::timePerItem(cheques, [&] { drawDirectly(model, direct); }, 3);
    std::printf("%d cheques, %lld PDF bytes (drawn directly %lld)\n", cheques, (long long)pdfBytes,
                (long long)QFile(direct).size());
    bench::report("cheques PDF", chequeNs, "the same texts drawn directly", chequeBase);
    return 0;
}
