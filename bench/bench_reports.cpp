// The report engine against drawing by hand: a 1,000-row list laid out and
// rendered to PDF, beside the same texts drawn straight onto a QPdfWriter
// painter, page breaks counted by hand, in the same run.
#include "Harness.h"

#include "core/Format.h"
#include "reports/DemoReport.h"
#include "reports/Render.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace lark;
using namespace lark::reports;

namespace {

// The demonstration list's texts, drawn without the engine: same page, same
// columns, same row height, a header line per page.
QByteArray byHand(const std::vector<DemoRow>& rows)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    const qreal scale = 1200.0 / 96.0;
    p.scale(scale, scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9 * 96.0 / 1200.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    const qreal left = mm(15), top = mm(12), bottom = PageSetup().sheetSizeUnits().height() - mm(12) - 24;
    const qreal width = PageSetup().sheetSizeUnits().width() - 2 * mm(15);
    qreal y = top;
    int page = 1;
    auto header = [&] {
        p.drawText(QRectF(left, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Page %1").arg(page));
        y += 26;
    };
    header();
    for (const DemoRow& r : rows) {
        if (y + 17 > bottom) {
            writer.newPage();
            ++page;
            y = top;
            header();
        }
        p.drawText(QRectF(left, y, 70, 17), Qt::AlignLeft | Qt::AlignVCenter, r.employeeNumber);
        p.drawText(QRectF(left + 80, y, 280, 17), Qt::AlignLeft | Qt::AlignVCenter, r.name);
        p.drawText(QRectF(left + 370, y, width - 510, 17), Qt::AlignLeft | Qt::AlignVCenter, r.department);
        p.drawText(QRectF(left + width - 130, y, 130, 17), Qt::AlignRight | Qt::AlignVCenter,
                   Format::amount(r.amount, 2, true));
        y += 17;
    }
    p.end();
    return out.data();
}

QByteArray toPdf(const PageModel& model)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    if (!writePdf(model, out, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return out.data();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    constexpr int n = 1000;
    const auto rows = std::make_shared<const std::vector<DemoRow>>(demoRows(n));
    const BandedReport report = demoReport(rows, QDate(2025, 1, 31));

    // The rounds of each figure alternate with the baseline's, best of each
    // kept, so a busy machine slows both alike.
    std::size_t handBytes = 0, engineBytes = 0;
    int pages = 0;
    const PageModel model = report.build();
    double hand = 1e300, whole = 1e300, layout = 1e300, render = 1e300;
    auto best = [](double& slot, const std::function<void()>& work) {
        slot = std::min(slot, bench::timePerItem(n, work, 1));
    };
    for (int round = 0; round < 7; ++round) {
        best(hand, [&] { handBytes = std::size_t(byHand(*rows).size()); });
        best(whole, [&] {
            const PageModel m = report.build();
            pages = m.pageCount();
            engineBytes = std::size_t(toPdf(m).size());
        });
        best(layout, [&] { bench::keep(report.build()); });
        best(render, [&] { bench::keep(toPdf(model)); });
    }
    bench::report("report: layout + PDF, per row", whole, "texts drawn by hand to PDF", hand);
    bench::report("report: layout only, per row", layout, "texts drawn by hand to PDF", hand);
    bench::report("report: PDF from the model, per row", render, "texts drawn by hand to PDF", hand);
    std::printf("%d rows: %d pages, %zu bytes of PDF (by hand: %zu bytes); whole report %.1f ms, by hand %.1f ms\n",
                n, pages, engineBytes, handBytes, whole * n / 1e6, hand * n / 1e6);
    return 0;
}
