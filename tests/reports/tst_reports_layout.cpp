// The banded layout: pagination, page numbers, groups with counts and sums,
// keep-together, new page per group, repeated headers, two-up sheets, and
// where texts land, read from the page model.
#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/DemoReport.h"

#include <QTest>

#include <map>
#include <set>
#include <memory>

using namespace lark;
using namespace lark::reports;

namespace {

// A 4 x 5 inch page without margins: 384 x 480 units. With the page header
// and footer of 40 units each the body has 400 units: twenty 20-unit rows.
PageSetup smallPage()
{
    PageSetup s;
    // ExactMatch keeps the custom 4 x 5 inch size instead of letting Qt snap it to a nearby
    // standard size.
    s.size = QPageSize(QSizeF(4, 5), QPageSize::Inch, QStringLiteral("test"), QPageSize::ExactMatch);
    // Zero margins put the body at the page edge, which the unit figures in the tests depend on.
    s.margins = QMarginsF(0, 0, 0, 0);
    return s;
}
// Height of the page header, and so the top of the body on every page.
constexpr qreal kHeader = 40;
// Top of the 40-unit page footer on the 480-unit page. No detail row may end below it.
constexpr qreal kFooterTop = 440;

// One detail band of "row n" texts with a "Header" page header, a page-number footer and, if
// titleHeight is above zero, a title band of that height.
BandedReport plainList(int rows, qreal titleHeight = 0)
{
    BandedReport r(smallPage());
    r.setRows(rows);
    r.pageHeader = {kHeader, [](BandContext& c) { c.text({0, 0, c.width(), kHeader}, QStringLiteral("Header")); }};
    r.pageFooter = {40, [](BandContext& c) { c.pageNumberText({0, 0, c.width(), 40}); }};
    if (titleHeight > 0)
        r.titleBand = {titleHeight, [](BandContext& c) { c.text({0, 0, c.width(), c.height()}, QStringLiteral("Title")); }};
    r.detail = {20, [](BandContext& c) { c.text({0, 0, 100, 20}, QStringLiteral("row %1").arg(c.row())); }};
    return r;
}

// Grouped rows: one or two keys and an amount.
struct Rec {
    // Key for the first group level. inner keys the second.
    QString outer;
    QString inner;
    Money amount;
};
using Recs = std::shared_ptr<std::vector<Rec>>;

// Aborts the whole run on an unparseable amount, so a typo in a data table cannot quietly become a
// missing value.
Money money(const QString& text)
{
    const auto m = Money::parse(text);
    if (!m)
        qFatal("bad amount in test data: %s", qPrintable(text));
    return *m;
}

// Headers and footers write "key|count|sum" with the sum to four places, so
// a test reads the exact Money the engine handed over.
QString groupText(const BandContext& c, int sum)
{
    return QStringLiteral("%1|%2|%3").arg(c.groupKey()).arg(c.groupCount()).arg(c.groupSum(sum).toString(4));
}

// Level 0 groups on outer and every later level on inner. With headersShowTotals, headers print
// the same key|count|sum text as footers.
BandedReport groupedList(const Recs& recs, int levels, bool headersShowTotals = false)
{
    BandedReport r(smallPage());
    r.setRows(int(recs->size()));
    // addSum returns the handle that groupSum and reportSum take later. Each lambda captures the
    // shared_ptr, so the records live as long as the report does.
    const int sum = r.addSum(QStringLiteral("amount"), [recs](int i) { return (*recs)[std::size_t(i)].amount; });
    r.detail = {20, [recs](BandContext& c) {
                    // Each detail row draws two texts, the "row n" label and the money amount.
                    // Tests that want only labels filter on "row ".
                    c.text({0, 0, 200, 20}, QStringLiteral("row %1").arg(c.row()));
                    c.money({200, 0, 100, 20}, (*recs)[std::size_t(c.row())].amount);
                }};
    for (int level = 0; level < levels; ++level) {
        // level is captured by value, so each group level keeps its own key choice after the loop
        // moves on.
        GroupLevel& g = r.addGroup([recs, level](int i) {
            const Rec& rec = (*recs)[std::size_t(i)];
            return level == 0 ? rec.outer : rec.inner;
        });
        g.header = {20, [=](BandContext& c) {
                        c.text({0, 0, 300, 20}, headersShowTotals ? groupText(c, sum) : c.groupKey());
                    }};
        g.footer = {20, [=](BandContext& c) { c.text({0, 0, 300, 20}, groupText(c, sum)); }};
    }
    r.summary = {20, [=](BandContext& c) {
                     c.text({0, 0, 300, 20}, QStringLiteral("%1|%2").arg(c.reportCount()).arg(c.reportSum(sum).toString(4)));
                 }};
    return r;
}

// Keeps the order of the hits, so comparisons also check band order.
QStringList textsOf(const std::vector<TextHit>& hits)
{
    QStringList out;
    for (const TextHit& h : hits)
        out << h.text;
    return out;
}

// The page each detail row landed on, from its text.
std::map<int, int> pageOfRow(const PageModel& m)
{
    std::map<int, int> out;
    for (const TextHit& h : m.texts(BandKind::Detail))
        out.emplace(h.row, h.page);
    return out;
}

}  // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagination_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qreal>("title");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageRows");
        // Zero rows still produce one page, which carries the header and footer.
        QTest::newRow("no rows") << 0 << 0.0 << 1 << 0;
        QTest::newRow("one row") << 1 << 0.0 << 1 << 1;
        QTest::newRow("exactly a page") << 20 << 0.0 << 1 << 20;
        QTest::newRow("one row over") << 21 << 0.0 << 2 << 1;
        QTest::newRow("two full pages") << 40 << 0.0 << 2 << 20;
        // A 60-unit title leaves 340 units on page 0: exactly 17 rows, so an 18th spills onto page
        // 2.
        QTest::newRow("title takes three rows' room") << 17 << 60.0 << 1 << 17;
        QTest::newRow("title, one over") << 18 << 60.0 << 2 << 1;
        // 1000 rows at 20 per page make 50 full pages.
        QTest::newRow("a thousand rows") << 1000 << 0.0 << 50 << 20;
    }
    void pagination()
    {
        QFETCH(int, rows);
        QFETCH(qreal, title);
        QFETCH(int, pages);
        QFETCH(int, lastPageRows);
        const PageModel m = plainList(rows, title).build();
        QCOMPARE(m.pageCount(), pages);

        const auto titles = m.findTexts(QStringLiteral("Title"));
        // The title is drawn once only, on the first page.
        QCOMPARE(int(titles.size()), title > 0 ? 1 : 0);
        for (int p = 0; p < pages; ++p) {
            // Page header at the top, page footer with the right number at the bottom, on every page.
            const auto headers = m.textsBetween(p, 0, kHeader);
            QCOMPARE(textsOf(headers), QStringList{QStringLiteral("Header")});
            const auto footers = m.texts(BandKind::PageFooter);
            // Over all footers, exactly one must be on page p, read "Page p+1 of pages" and start
            // at y 440.
            const auto mine = std::count_if(footers.begin(), footers.end(), [&](const TextHit& h) {
                return h.page == p && h.text == QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages) &&
                       h.rect.top() == kFooterTop;
            });
            QCOMPARE(int(mine), 1);
        }

        // Every row once, in order, packed from the top of the body without
        // gaps, never reaching into the footer.
        const auto details = m.texts(BandKind::Detail);
        QCOMPARE(int(details.size()), rows);
        int onLastPage = 0;
        for (int i = 0; i < rows; ++i) {
            const TextHit& h = details[std::size_t(i)];
            QCOMPARE(h.row, i);
            QCOMPARE(h.text, QStringLiteral("row %1").arg(i));
            QVERIFY2(h.rect.bottom() <= kFooterTop, qPrintable(h.text));
            // A row's predecessor on another page makes it first on its page. It then starts at
            // the body top, below the title on page 0. Otherwise it starts where the previous row
            // ended.
            const bool firstOnPage = i == 0 || details[std::size_t(i) - 1].page != h.page;
            if (firstOnPage)
                QCOMPARE(h.rect.top(), kHeader + (h.page == 0 ? title : 0));
            else
                QCOMPARE(h.rect.top(), details[std::size_t(i) - 1].rect.bottom());
            if (h.page == pages - 1)
                ++onLastPage;
        }
        QCOMPARE(onLastPage, lastPageRows);
    }

    // 45 rows of 20 units split 20, 20 and 5 over three pages. Amounts grow by 37 per row, so
    // totals for different pages differ.
    void pageFooterHasThePageSums()
    {
        auto recs = std::make_shared<std::vector<Rec>>();
        for (int i = 0; i < 45; ++i)
            recs->push_back({QString(), QString(), Money::fromCents(1000 + i * 37)});
        BandedReport r = plainList(int(recs->size()));
        const int sum = r.addSum(QStringLiteral("amount"), [recs](int i) { return (*recs)[std::size_t(i)].amount; });
        // Replaces plainList's page-number footer with one printing the row count and sum for its
        // own page.
        r.pageFooter = {40, [sum](BandContext& c) {
                            c.text({0, 0, 300, 40}, QStringLiteral("%1|%2").arg(c.pageRowCount()).arg(c.pageSum(sum).toString(4)));
                        }};
        const PageModel m = r.build();
        QCOMPARE(m.pageCount(), 3);
        std::vector<int> count(3, 0);
        std::vector<Money> total(3);
        // Expected counts and totals come from where each row actually landed, not from an assumed
        // split.
        for (const auto& [row, page] : pageOfRow(m)) {
            ++count[std::size_t(page)];
            total[std::size_t(page)] += (*recs)[std::size_t(row)].amount;
        }
        const auto footers = m.texts(BandKind::PageFooter);
        QCOMPARE(int(footers.size()), 3);
        for (const TextHit& f : footers)
            QCOMPARE(f.text, QStringLiteral("%1|%2").arg(count[std::size_t(f.page)]).arg(total[std::size_t(f.page)].toString(4)));
    }

    void groupCountsAndSums_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("footers");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one group")
            << QStringList{"A", "A", "A"} << QStringList{"0.10", "0.20", "0.30"} << QStringList{"A|3|0.6000"}
            << "3|0.6000";
        QTest::newRow("one-row groups")
            << QStringList{"A", "B", "C"} << QStringList{"1", "2", "3"}
            << QStringList{"A|1|1.0000", "B|1|2.0000", "C|1|3.0000"} << "3|6.0000";
        // Sums keep four decimals: three times 0.0001 is 0.0003, plus 0.0049 gives 0.0052 overall.
        QTest::newRow("ten-thousandths kept")
            << QStringList{"A", "A", "A", "B"} << QStringList{"0.0001", "0.0001", "0.0001", "0.0049"}
            << QStringList{"A|3|0.0003", "B|1|0.0049"} << "4|0.0052";
        // Group A cancels to 0.0000. B keeps the sign: -0.01 + -0.02 = -0.0300.
        QTest::newRow("negatives cancel")
            << QStringList{"A", "A", "B", "B"} << QStringList{"125.50", "-125.50", "-0.01", "-0.02"}
            << QStringList{"A|2|0.0000", "B|2|-0.0300"} << "4|-0.0300";
        // Twice 99999999.99 must total exactly 199999999.98, with no loss or overflow.
        QTest::newRow("large amounts")
            << QStringList{"A", "A"} << QStringList{"99999999.99", "99999999.99"}
            << QStringList{"A|2|199999999.9800"} << "2|199999999.9800";
        // Groups are runs of consecutive equal keys, so A, B, A gives three groups, not two.
        QTest::newRow("a key coming back is a new group")
            << QStringList{"A", "B", "A"} << QStringList{"1", "2", "4"}
            << QStringList{"A|1|1.0000", "B|1|2.0000", "A|1|4.0000"} << "3|7.0000";
        // An empty key still forms a group, so its text starts with the separator.
        QTest::newRow("empty key is a key") << QStringList{"", "", "X"} << QStringList{"1", "1", "1"}
                                            << QStringList{"|2|2.0000", "X|1|1.0000"} << "3|3.0000";
    }
    void groupCountsAndSums()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, footers);
        QFETCH(QString, summary);
        auto recs = std::make_shared<std::vector<Rec>>();
        for (qsizetype i = 0; i < keys.size(); ++i)
            recs->push_back({keys[i], QString(), money(amounts[i])});
        // One group level, with headers printing totals, so header and footer texts must match.
        const PageModel m = groupedList(recs, 1, true).build();
        QCOMPARE(textsOf(m.texts(BandKind::GroupFooter)), footers);
        // A header knows its group's count and sum too.
        QCOMPARE(textsOf(m.texts(BandKind::GroupHeader)), footers);
        QCOMPARE(textsOf(m.texts(BandKind::Summary)), QStringList{summary});

        // Each footer sits right under its group's last row.
        std::vector<TextHit> details;  // the "row n" text of each row
        for (const TextHit& h : m.texts(BandKind::Detail))
            if (h.text.startsWith(QStringLiteral("row ")))
                details.push_back(h);
        QCOMPARE(qsizetype(details.size()), keys.size());
        const auto footerHits = m.texts(BandKind::GroupFooter);
        int group = 0;
        // Row i ends a group when it is the last row or the next key differs. That group's footer
        // is the next one in order.
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (i + 1 == keys.size() || keys[i + 1] != keys[i]) {
                const TextHit& last = details[std::size_t(i)];
                const TextHit& footer = footerHits[std::size_t(group++)];
                QCOMPARE(footer.page, last.page);
                QCOMPARE(footer.rect.top(), last.rect.bottom());
            }
    }

    void nestedGroups()
    {
        // The inner key "S1" under D2 is a new group although the row before
        // it was also "S1": a change outside restarts every group inside.
        auto recs = std::make_shared<std::vector<Rec>>(std::vector<Rec>{
            {"D1", "S1", money("1")}, {"D1", "S1", money("2")}, {"D1", "S2", money("3")},
            {"D2", "S2", money("4")}, {"D2", "S2", money("5")}, {"D2", "S3", money("0.25")}});
        const PageModel m = groupedList(recs, 2).build();
        // Footers close inner before outer: S1 is 1+2=3, S2 is 3, D1 is 6. Under D2, S2 is 4+5=9,
        // S3 is 0.25, D2 is 9.25. The total is 15.25.
        QCOMPARE(textsOf(m.texts(BandKind::GroupHeader)),
                 (QStringList{"D1", "S1", "S2", "D2", "S2", "S3"}));
        QCOMPARE(textsOf(m.texts(BandKind::GroupFooter)),
                 (QStringList{"S1|2|3.0000", "S2|1|3.0000", "D1|3|6.0000", "S2|2|9.0000", "S3|1|0.2500",
                              "D2|3|9.2500"}));
        QCOMPARE(textsOf(m.texts(BandKind::Summary)), QStringList{"6|15.2500"});
    }

    void groupQuestionsOutsideAGroupAreRefused()
    {
        BandedReport r = plainList(3);
        // The summary band belongs to no group, so asking for a group count there must make build
        // throw.
        r.summary = {20, [](BandContext& c) { c.text({0, 0, 100, 20}, QString::number(c.groupCount())); }};
        QVERIFY_THROWS_EXCEPTION(ReportError, r.build());
        BandedReport s = plainList(3);
        s.addSum(QStringLiteral("amount"), [](int) { return Money::fromUnits(1); });
        // The sum is looked up by a name that was never added. The error must quote that name.
        s.summary = {20, [](BandContext& c) { c.money({0, 0, 100, 20}, c.reportSum(QStringLiteral("amuont"))); }};
        try {
            s.build();
            QFAIL("an unknown sum was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("\"amuont\"")), e.what());
        }
    }

    void keepTogether_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("bRows");
        QTest::addColumn<int>("bHeaderPage");
        QTest::addColumn<bool>("bOnOnePage");
        // A takes 340 of the 400 units of body (header, 15 rows, footer): 60 left.
        QTest::newRow("split when allowed") << false << 5 << 0 << false;
        QTest::newRow("moved whole when kept together") << true << 5 << 1 << true;
        // 30 rows of B need 640 units, more than a 400-unit body, so keeping it together cannot
        // help and it stays on page 0.
        QTest::newRow("too big for any page: not moved") << true << 30 << 0 << false;
    }
    void keepTogether()
    {
        QFETCH(bool, keep);
        QFETCH(int, bRows);
        QFETCH(int, bHeaderPage);
        QFETCH(bool, bOnOnePage);
        auto recs = std::make_shared<std::vector<Rec>>();
        for (int i = 0; i < 15; ++i)
            recs->push_back({"A", {}, money("1")});
        for (int i = 0; i < bRows; ++i)
            recs->push_back({"B", {}, money("1")});
        // No levels from groupedList, so the one group is added by hand with keepTogether. Empty
        // page bands keep the 40-unit furniture, and the summary is cleared.
        BandedReport r = groupedList(recs, 0);
        r.pageHeader = {kHeader, [](BandContext&) {}};
        r.pageFooter = {40, [](BandContext&) {}};
        r.summary = {};
        GroupLevel& dept = r.addGroup([recs](int i) { return (*recs)[std::size_t(i)].outer; });
        dept.header = {20, [](BandContext& c) { c.text({0, 0, 300, 20}, c.groupKey()); }};
        dept.footer = {20, [](BandContext& c) { c.text({0, 0, 300, 20}, QStringLiteral("end ") + c.groupKey()); }};
        dept.keepTogether = keep;
        const PageModel m = r.build();
        // Only B's group header draws exactly "B". Detail rows draw "row n" and amounts.
        const auto bHeader = m.findText(QStringLiteral("B"));
        QVERIFY(bHeader);
        QCOMPARE(bHeader->page, bHeaderPage);
        if (bHeaderPage == 1)
            QCOMPARE(bHeader->rect.top(), kHeader);  // at the top of the body
        const auto pages = pageOfRow(m);
        const bool onePage = std::all_of(pages.begin(), pages.end(), [&](const auto& rp) {
            // Rows 0 to 14 belong to A and are skipped. Every B row must share its header's page.
            return rp.first < 15 || rp.second == bHeader->page;
        });
        QCOMPARE(onePage, bOnOnePage);
        // The B footer follows the highest-numbered row, the last entry of the ordered map.
        QCOMPARE(m.findText(QStringLiteral("end B"))->page, pages.rbegin()->second);
    }

    void groupHeaderNeverEndsAPage()
    {
        // A: header, 17 rows, footer = 380 units: 20 left, room for B's
        // header but not for its first row as well.
        auto recs = std::make_shared<std::vector<Rec>>();
        for (int i = 0; i < 17; ++i)
            recs->push_back({"A", {}, money("1")});
        for (int i = 0; i < 3; ++i)
            recs->push_back({"B", {}, money("1")});
        BandedReport r = groupedList(recs, 1);
        r.pageHeader = {kHeader, [](BandContext&) {}};
        r.pageFooter = {40, [](BandContext&) {}};
        r.summary = {};
        const PageModel m = r.build();
        const auto b = m.findText(QStringLiteral("B"));
        QVERIFY(b);
        // B's header moves to page 1 together with its first row, row 17, instead of ending page 0
        // alone.
        QCOMPARE(b->page, 1);
        QCOMPARE(b->rect.top(), kHeader);
        QCOMPARE(pageOfRow(m).at(17), 1);
    }

    void bandMovesWholeToTheNextPage()
    {
        // Row 15 is 150 units high; after 15 rows (300 units) only 100 are left.
        BandedReport r = plainList(18);
        // heightFor sizes each row separately. paint also draws "end n" at the band's foot, so
        // both ends of row 15 can be located.
        r.detail.heightFor = [](const BandContext& c) { return c.row() == 15 ? 150.0 : 20.0; };
        r.detail.paint = [](BandContext& c) {
            c.text({0, 0, 100, 20}, QStringLiteral("row %1").arg(c.row()));
            c.text({0, c.height() - 20, 100, 20}, QStringLiteral("end %1").arg(c.row()));
        };
        const PageModel m = r.build();
        const auto top = m.findText(QStringLiteral("row 15"));
        const auto end = m.findText(QStringLiteral("end 15"));
        QVERIFY(top && end);
        // Row 15 moves whole to page 1 instead of splitting. Its top sits at 40 and its bottom at
        // 40 + 150 = 190.
        QCOMPARE(top->page, 1);
        QCOMPARE(end->page, 1);
        QCOMPARE(top->rect.top(), kHeader);
        QCOMPARE(end->rect.bottom(), kHeader + 150);
        QCOMPARE(m.findText(QStringLiteral("row 14"))->page, 0);
    }

    void impossibleLayoutsAreRefused_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        // The message is expected to give the 500-unit height of row 3 in millimetres.
        QTest::newRow("detail taller than the body") << 0 << "detail band is 132.3 mm high";
        QTest::newRow("negative height") << 1 << "detail band has a height of -1";
        QTest::newRow("furniture fills the page") << 2 << "do not fit on a page";
        QTest::newRow("margins leave nothing") << 3 << "margins leave no room";
        QTest::newRow("drawing while measured") << 4 << "drew while its height was being measured";
    }
    void impossibleLayoutsAreRefused()
    {
        QFETCH(int, which);
        QFETCH(QString, message);
        BandedReport r = plainList(5);
        switch (which) {
        case 0: r.detail.heightFor = [](const BandContext& c) { return c.row() == 3 ? 500.0 : 20.0; }; break;
        case 1: r.detail.heightFor = [](const BandContext& c) { return c.row() == 3 ? -1.0 : 20.0; }; break;
        // A 450-unit header plus the 40-unit footer exceeds the 480-unit page.
        case 2: r.pageHeader.height = 450; break;
        // 200 units on each side exceeds the 384-unit width.
        case 3: r.setup.margins = QMarginsF(200, 0, 200, 0); break;
        case 4:
            r.detail.heightFor = [](const BandContext& c) {
                // heightFor receives a const context, and const_cast lets it try to draw anyway.
                // build must reject drawing during measurement.
                const_cast<BandContext&>(c).text({0, 0, 1, 1}, QStringLiteral("x"));
                return 20.0;
            };
            break;
        }
        try {
            r.build();
            QFAIL("the layout was accepted");
        } catch (const ReportError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    void newPagePerGroup()
    {
        auto recs = std::make_shared<std::vector<Rec>>();
        for (const char* k : {"A", "A", "B", "C", "C", "C"})
            recs->push_back({QString::fromLatin1(k), {}, money("1")});
        BandedReport r = groupedList(recs, 0);
        r.pageHeader = {kHeader, [](BandContext&) {}};
        GroupLevel& g = r.addGroup([recs](int i) { return (*recs)[std::size_t(i)].outer; });
        g.header = {20, [](BandContext& c) { c.text({0, 0, 300, 20}, c.groupKey()); }};
        // Each of the three groups starts a fresh page, with its header at the body top.
        g.newPage = true;
        const PageModel m = r.build();
        QCOMPARE(m.pageCount(), 3);
        const auto headers = m.texts(BandKind::GroupHeader);
        QCOMPARE(int(headers.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(headers[std::size_t(i)].page, i);
            QCOMPARE(headers[std::size_t(i)].rect.top(), kHeader);
        }
        const auto summary = m.texts(BandKind::Summary);  // after the last group
        QCOMPARE(textsOf(summary), QStringList{"6|6.0000"});
        // The summary follows the last group, C, on the third page.
        QCOMPARE(summary[0].page, 2);
    }

    void headerRepeatsOnContinuedPages()
    {
        auto recs = std::make_shared<std::vector<Rec>>();
        for (int i = 0; i < 30; ++i)
            recs->push_back({"A", {}, money("1")});
        BandedReport r = groupedList(recs, 0);
        r.pageHeader = {kHeader, [](BandContext&) {}};
        r.pageFooter = {40, [](BandContext&) {}};
        GroupLevel& g = r.addGroup([recs](int i) { return (*recs)[std::size_t(i)].outer; });
        g.header = {20, [](BandContext& c) {
                        // continued() is true only for a header repeated on a later page.
                        c.text({0, 0, 300, 20}, c.continued() ? c.groupKey() + QStringLiteral(" (continued)") : c.groupKey());
                    }};
        g.repeatHeader = true;
        const PageModel m = r.build();
        // The 400-unit body holds A's header and rows 0 to 18 on page 0. Page 1 repeats the
        // header, then rows 19 to 29.
        QCOMPARE(m.pageCount(), 2);
        const auto headers = m.texts(BandKind::GroupHeader);
        QCOMPARE(textsOf(headers), (QStringList{"A", "A (continued)"}));
        QCOMPARE(headers[1].page, 1);
        QCOMPARE(headers[1].rect.top(), kHeader);
        // The first row of page 2 comes right under the repeated header: row 19.
        const auto rows = pageOfRow(m);
        QCOMPARE(rows.at(18), 0);
        QCOMPARE(rows.at(19), 1);
        QCOMPARE(m.findText(QStringLiteral("row 19"))->rect.top(), kHeader + 20);
    }

    void alternateRowsShadedWithinEachGroup()
    {
        auto recs = std::make_shared<std::vector<Rec>>();
        for (const char* k : {"A", "A", "A", "B", "B"})
            recs->push_back({QString::fromLatin1(k), {}, money("1")});
        BandedReport r = groupedList(recs, 1);
        // Shading restarts inside each group: A's rows 0, 1, 2 shade row 1, and B's rows 3, 4
        // shade row 4.
        r.alternateRowFill = QColor(Qt::lightGray);
        const PageModel m = r.build();
        std::set<int> shaded;
        // box() returns null for items that are not boxes, which skips texts and lines.
        for (const Item& item : m.pages[0].items)
            if (const BoxItem* b = item.box(); b && item.band == BandKind::Detail && b->fill == QColor(Qt::lightGray)) {
                shaded.insert(item.row);
                const qreal top = m.findText(QStringLiteral("row %1").arg(item.row))->rect.top();
                // The shade spans the full report page width, since smallPage has no margins, and
                // the 20-unit row height.
                QCOMPARE(b->rect, QRectF(0, top, smallPage().reportPageSizeUnits().width(), 20));  // the whole row
            }
        QCOMPARE(shaded, (std::set<int>{1, 4}));
    }

    void twoUp_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("portrait: one above the other") << int(QPageLayout::Portrait);
        QTest::newRow("landscape: side by side") << int(QPageLayout::Landscape);
    }
    void twoUp()
    {
        QFETCH(int, orientation);
        // Three payslips, one report page each, two to a sheet.
        auto recs = std::make_shared<std::vector<Rec>>(
            std::vector<Rec>{{"E1", {}, money("1")}, {"E2", {}, money("2")}, {"E3", {}, money("3")}});
        PageSetup setup;
        setup.orientation = QPageLayout::Orientation(orientation);
        setup.twoUp = true;
        // mm converts millimetres into layout units.
        setup.margins = QMarginsF(mm(10), mm(10), mm(10), mm(10));
        BandedReport r(setup);
        r.setRows(3);
        r.pageFooter = {20, [](BandContext& c) { c.pageNumberText({0, 0, c.width(), 20}); }};
        r.detail = {20, [](BandContext& c) { c.text({0, 0, 200, 20}, QStringLiteral("slip %1").arg(c.row() + 1)); }};
        GroupLevel& g = r.addGroup([recs](int i) { return (*recs)[std::size_t(i)].outer; });
        // A new page per group puts each slip on its own report page: three report pages on two
        // sheets.
        g.newPage = true;
        const PageModel m = r.build();

        QCOMPARE(m.pageCount(), 2);
        const QSizeF sheet = setup.sheetSizeUnits();
        const bool stacked = setup.orientation == QPageLayout::Portrait;
        // Portrait halves the sheet height and landscape halves the width. Each half is one report
        // page.
        const QSizeF half = stacked ? QSizeF(sheet.width(), sheet.height() / 2) : QSizeF(sheet.width() / 2, sheet.height());
        QCOMPARE(setup.reportPageSizeUnits(), half);
        for (const Page& p : m.pages) {
            QCOMPARE(p.sizeUnits(), sheet);
            // One dashed tear line across the sheet, between the halves.
            int tears = 0;
            for (const Item& item : p.items)
                if (item.band == BandKind::TearLine) {
                    ++tears;
                    const LineItem* l = item.line();
                    QVERIFY(l);
                    QCOMPARE(l->stroke.style, Qt::DashLine);
                    const QLineF expected = stacked ? QLineF(0, half.height(), sheet.width(), half.height())
                                                    : QLineF(half.width(), 0, half.width(), sheet.height());
                    QCOMPARE(l->line, expected);
                }
            QCOMPARE(tears, 1);
        }
        // Slip 1 in the first half of sheet 1 at the margin, slip 2 at the same
        // place in the second half, slip 3 in the first half of sheet 2.
        const QPointF offset = stacked ? QPointF(0, half.height()) : QPointF(half.width(), 0);
        const auto s1 = m.findText(QStringLiteral("slip 1"));
        const auto s2 = m.findText(QStringLiteral("slip 2"));
        const auto s3 = m.findText(QStringLiteral("slip 3"));
        QVERIFY(s1 && s2 && s3);
        QCOMPARE(s1->page, 0);
        QCOMPARE(s1->rect.topLeft(), QPointF(mm(10), mm(10)));
        QCOMPARE(s2->page, 0);
        QCOMPARE(s2->rect.topLeft(), s1->rect.topLeft() + offset);
        QCOMPARE(s3->page, 1);
        QCOMPARE(s3->rect.topLeft(), s1->rect.topLeft());
        // Page numbers count the halves; each footer at the bottom of its own half.
        const auto footers = m.texts(BandKind::PageFooter);
        // Page numbers count report pages, three, not the two sheets.
        QCOMPARE(textsOf(footers), (QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
        // The bottom margin applies inside each half, so the footer ends 10 mm above the half's
        // lower edge.
        QCOMPARE(footers[0].rect.bottom(), half.height() - mm(10));
        QCOMPARE(footers[1].rect.bottom(), half.height() - mm(10) + offset.y());
        // Compared within a tolerance rather than for exact equality.
        QVERIFY(std::abs(footers[1].rect.left() - (mm(10) + offset.x())) < 1e-9);
    }

    void demoTextsSitInTheirColumns()
    {
        // These rows are taken as the same data that buildDemoReport(60) lays out.
        const auto rows = demoRows(60);
        const PageModel m = buildDemoReport(60);
        const qreal left = PageSetup().margins.left();
        const auto amountTitle = m.findText(QStringLiteral("Amount"));
        const auto nameTitle = m.findText(QStringLiteral("Name"));
        QVERIFY(amountTitle && nameTitle);
        QCOMPARE(amountTitle->band, BandKind::ColumnHeader);
        // The Name column starts 80 units right of the default left margin.
        QCOMPARE(nameTitle->rect.left(), left + 80);
        QVERIFY(amountTitle->align & Qt::AlignRight);
        // The Amount title is right-aligned and ends at the right margin.
        QCOMPARE(amountTitle->rect.right(), PageSetup().reportPageSizeUnits().width() - PageSetup().margins.right());

        // Every detail text lines up with its column title on every page, and
        // amounts are right-aligned, formatted through Format.
        std::map<int, std::vector<TextHit>> byRow;
        for (const TextHit& h : m.texts(BandKind::Detail))
            byRow[h.row].push_back(h);
        QCOMPARE(int(byRow.size()), 60);
        const QStringList titles{"Emp. No.", "Name", "Department", "Amount"};
        // Each row has four cells in column order. The department text is not checked, only its
        // position.
        for (const auto& [row, cells] : byRow) {
            QCOMPARE(int(cells.size()), 4);
            const DemoRow& d = rows[std::size_t(row)];
            QCOMPARE(cells[0].text, d.employeeNumber);
            QCOMPARE(cells[1].text, d.name);
            QCOMPARE(cells[3].text, Format::amount(d.amount, 2, true));
            for (int c = 0; c < 4; ++c) {
                const auto title = m.findText(titles[c]);
                QCOMPARE(cells[std::size_t(c)].rect.left(), title->rect.left());
                QCOMPARE(cells[std::size_t(c)].rect.width(), title->rect.width());
            }
            QVERIFY(cells[3].align & Qt::AlignRight);
            QVERIFY(!(cells[1].align & Qt::AlignRight));
        }
    }
};

// Creates a GUI-capable application object, unlike the GUI-less main used for the payslip variant
// tests.
QTEST_MAIN(TestReportLayout)
#include "tst_reports_layout.moc"
