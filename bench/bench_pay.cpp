// Paying people: the bank's direct-credit files of a run and a run's cheques
// as a PDF, each beside a baseline doing the same output with nothing in
// between.
//   - direct credits: building the Bank Of Valletta detail and header
//     records for N employees and writing them whole in their archive,
//     beside writing the same records into the same archive with libzip
//     and syncing it to the disk;
//   - SEPA: building the credit transfer file of S employees (checks, IBANs,
//     folded names) and writing it whole, beside writing the same XML
//     (the same elements and texts, worked out beforehand) with one
//     QXmlStreamWriter alone and syncing it to the disk as the file is;
//   - cheques: the cheque pages for M employees written as a PDF through the
//     page model, beside drawing the same texts at the same places in the
//     same fonts straight onto a QPdfWriter.
//
//   bench_pay [N [M [S]]]    N employees paid by credit (default 5000), M by cheque (default 1000),
//                            S by SEPA transfer (default 10000)
#include "Harness.h"

#include "addins/chq/Cheques.h"
#include "addins/drcr/BankFile.h"
#include "addins/drcr/SepaFile.h"
#include "core/BankAccount.h"
#include "core/PasswordZip.h"
#include "reports/Render.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdio>
#include <unistd.h>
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
                       QStringLiteral("22 Bank"), QStringLiteral("40%1").arg(i, 14, 10, QLatin1Char('0')), netOf(i),
                       QString()});
    }
    return out;
}

// A valid IBAN of Malta for employee i: the account part, then the check
// digits that make it leave 1 when divided by 97.
QString maltaIban(int i)
{
    const QString bban = QStringLiteral("VALL22013%1").arg(i, 18, 10, QLatin1Char('0'));
    for (int check = 2; check <= 98; ++check) {
        const QString iban = QStringLiteral("MT%1%2").arg(check, 2, 10, QLatin1Char('0')).arg(bban);
        if (bank::ibanFault(iban).isEmpty())
            return iban;
    }
    throw std::logic_error("no check digits");
}

std::vector<drcr::Payee> sepaPayees(int n)
{
    std::vector<drcr::Payee> out = creditPayees(n);
    for (drcr::Payee& p : out) {
        p.account = maltaIban(p.empNo);
        p.bic = p.empNo % 3 ? QStringLiteral("VALLMTMT") : QString();
        if (p.empNo % 5 == 0)
            p.surname = QString::fromUtf8("Ħabela-Żammit");  // folded to the SEPA letters
    }
    return out;
}

// The same document written with the XML writer alone, from texts worked
// out beforehand: what writing the SEPA file cannot do faster.
struct PlainTransfer {
    QString endToEnd, amount, bic, name, iban;
};
QByteArray plainXml(const std::vector<PlainTransfer>& rows, const QString& remittance, const QString& total)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Document"));
    w.writeDefaultNamespace(drcr::painNamespace(drcr::PainVersion::V03));
    w.writeStartElement(QStringLiteral("CstmrCdtTrfInitn"));
    w.writeStartElement(QStringLiteral("GrpHdr"));
    w.writeTextElement(QStringLiteral("MsgId"), QStringLiteral("LARK20260130090000-M-2026-01"));
    w.writeTextElement(QStringLiteral("CreDtTm"), QStringLiteral("2026-01-30T09:00:00"));
    w.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(rows.size()));
    w.writeTextElement(QStringLiteral("CtrlSum"), total);
    w.writeStartElement(QStringLiteral("InitgPty"));
    w.writeTextElement(QStringLiteral("Nm"), QStringLiteral("Bench Company Limited"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("PmtInf"));
    w.writeTextElement(QStringLiteral("PmtInfId"), QStringLiteral("SAL-M-2026-01-20260130"));
    w.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    w.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(rows.size()));
    w.writeTextElement(QStringLiteral("CtrlSum"), total);
    w.writeStartElement(QStringLiteral("PmtTpInf"));
    w.writeStartElement(QStringLiteral("SvcLvl"));
    w.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SEPA"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("CtgyPurp"));
    w.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SALA"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("ReqdExctnDt"), QStringLiteral("2026-01-30"));
    w.writeStartElement(QStringLiteral("Dbtr"));
    w.writeTextElement(QStringLiteral("Nm"), QStringLiteral("Bench Company Limited"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("DbtrAcct"));
    w.writeStartElement(QStringLiteral("Id"));
    w.writeTextElement(QStringLiteral("IBAN"), QStringLiteral("MT31MALT01100000000000000000123"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("DbtrAgt"));
    w.writeStartElement(QStringLiteral("FinInstnId"));
    w.writeTextElement(QStringLiteral("BIC"), QStringLiteral("MALTMTMT"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    for (const PlainTransfer& t : rows) {
        w.writeStartElement(QStringLiteral("CdtTrfTxInf"));
        w.writeStartElement(QStringLiteral("PmtId"));
        w.writeTextElement(QStringLiteral("EndToEndId"), t.endToEnd);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("Amt"));
        w.writeStartElement(QStringLiteral("InstdAmt"));
        w.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        w.writeCharacters(t.amount);
        w.writeEndElement();
        w.writeEndElement();
        if (!t.bic.isEmpty()) {
            w.writeStartElement(QStringLiteral("CdtrAgt"));
            w.writeStartElement(QStringLiteral("FinInstnId"));
            w.writeTextElement(QStringLiteral("BIC"), t.bic);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("Cdtr"));
        w.writeTextElement(QStringLiteral("Nm"), t.name);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("CdtrAcct"));
        w.writeStartElement(QStringLiteral("Id"));
        w.writeTextElement(QStringLiteral("IBAN"), t.iban);
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("Purp"));
        w.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SALA"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("RmtInf"));
        w.writeTextElement(QStringLiteral("Ustrd"), remittance);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

bool syncFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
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
    const int transfers = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10000;
    QTemporaryDir dir;

    // Direct credits.
    const std::vector<drcr::Payee> payees = creditPayees(credits);
    drcr::CreditJob job;
    job.employer = {QStringLiteral("22"), QStringLiteral("4001234567890123"), QStringLiteral("ABC123"),
                    QStringLiteral("Bench Company Limited"), QString(), QString(),
                    QStringLiteral("MT31MALT01100000000000000000123"), QStringLiteral("MALTMTMT")};
    job.payDate = QDate(2026, 1, 30);
    const QDate payDate = job.payDate;
    job.year = 2026;
    job.runNo = 1;
    job.created = QDateTime(QDate(2026, 1, 30), QTime(9, 0));
    job.archivePassword = QStringLiteral("bench pw");
    const drcr::BankFile* bov = drcr::bankFileFor(QStringLiteral("bov"));
    drcr::CreditBatch batch;
    QString error;
    const double credit = bench::timePerItem(credits, [&] {
        batch = bov->build(job, payees);
        drcr::FileJob files = bov->files(batch, job, dir.path());
        if (!files.commit(&error))
            throw std::runtime_error(error.toStdString());
    });
    const QString plainArchive = dir.filePath(QStringLiteral("plain.Z01"));
    const double creditBase = bench::timePerItem(credits, [&] {
        QFile::remove(plainArchive);
        if (!zip::writeArchive(plainArchive, {{QStringLiteral("22ABC123.D01"), batch.detail},
                                              {QStringLiteral("22ABC123.H01"), batch.header}},
                               job.archivePassword, &error)
            || !syncFile(plainArchive))
            throw std::runtime_error("cannot write the baseline's archive");
    });
    std::printf("%d credits, %d records, %lld detail bytes, %lld error lines\n", credits, batch.count,
                (long long)batch.detail.size(), (long long)batch.errors.size());
    bench::report("direct-credit archive (BOV)", credit, "the same archive by libzip, synced", creditBase);

    // SEPA credit transfers.
    const std::vector<drcr::Payee> sepaPaid = sepaPayees(transfers);
    const drcr::BankFile* sepa = drcr::bankFileFor(QStringLiteral("sepa"));
    drcr::CreditBatch sepaBatch;
    QString sepaPath;
    const double sepaNs = bench::timePerItem(transfers, [&] {
        sepaBatch = sepa->build(job, sepaPaid);
        drcr::FileJob files = sepa->files(sepaBatch, job, dir.path());
        if (!files.commit(&error))
            throw std::runtime_error(error.toStdString());
        sepaPath = files.paths().first();
    });
    if (!sepaBatch.errors.isEmpty() || sepaBatch.count != transfers)
        throw std::runtime_error("the SEPA bench's employees were refused");
    std::vector<PlainTransfer> rows;
    rows.reserve(sepaPaid.size());
    for (const drcr::Payee& p : sepaPaid)
        rows.push_back({drcr::endToEndId(job, p.empNo), p.net.toString(2), p.bic,
                        drcr::sepaText(p.name + u' ' + p.surname, 70), p.account});
    const QString remittance = job.text();
    const QString plainPath = dir.filePath(QStringLiteral("plain.xml"));
    qint64 plainBytes = 0;
    const double sepaBase = bench::timePerItem(transfers, [&] {
        const QByteArray xml = plainXml(rows, remittance, sepaBatch.total.toString(2));
        plainBytes = xml.size();
        if (!writeBytes(plainPath, xml) || !syncFile(plainPath))
            throw std::runtime_error("cannot write the baseline's file");
    });
    std::printf("%d transfers, %lld SEPA bytes (the XML writer alone %lld)\n", sepaBatch.count,
                (long long)QFile(sepaPath).size(), (long long)plainBytes);
    bench::report("SEPA credit transfer file", sepaNs, "the same XML by the XML writer alone", sepaBase);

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
