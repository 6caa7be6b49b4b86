#pragma once
// Reading built payslips back: the texts of one employee's payslip, the
// cells of one printed line, a box line by its start.

#include "reports/payslip/PayslipReport.h"

#include <QTest>

#include <algorithm>

namespace lark::test {

using reports::BandKind;
using reports::TextHit;
using reports::payslip::PayslipPages;

// The sheet holding the employee's payslip and whether it is the lower one.
struct SlipPlace {
    int page = -1;
    int slot = 0;  // 0 top (or alone), 1 bottom
};

inline SlipPlace placeOf(const PayslipPages& p, int empNo)
{
    for (int page = 0; page < int(p.employeesOnPage.size()); ++page) {
        const auto& list = p.employeesOnPage[std::size_t(page)];
        const auto it = std::find(list.begin(), list.end(), empNo);
        if (it != list.end())
            return {page, int(it - list.begin())};
    }
    return {};
}

// The texts of one employee's payslip (his half of a two-up sheet).
inline std::vector<TextHit> slipTexts(const PayslipPages& p, int empNo)
{
    const SlipPlace at = placeOf(p, empNo);
    std::vector<TextHit> out;
    if (at.page < 0)
        return out;
    const auto& page = p.model.pages[std::size_t(at.page)];
    const qreal half = page.sizeUnits().height() / 2;
    const bool twoOnSheet = p.employeesOnPage[std::size_t(at.page)].size() > 1;
    for (const TextHit& t : p.model.texts())
        if (t.page == at.page) {
            const bool lower = t.rect.center().y() >= half;
            if (!twoOnSheet || lower == (at.slot == 1))
                out.push_back(t);
        }
    return out;
}

inline std::optional<TextHit> find(const std::vector<TextHit>& texts, const QString& text)
{
    for (const TextHit& t : texts)
        if (t.text == text)
            return t;
    return std::nullopt;
}

inline std::optional<TextHit> findStarting(const std::vector<TextHit>& texts, const QString& start)
{
    for (const TextHit& t : texts)
        if (t.text.startsWith(start))
            return t;
    return std::nullopt;
}

// The cells of the printed line whose description is `description`, left to
// right: description, units, rate, amount, [secondary,] operator.
inline QStringList lineCells(const std::vector<TextHit>& texts, const QString& description)
{
    const auto label = find(texts, description);
    if (!label || label->band != BandKind::Detail)
        return {};
    std::vector<TextHit> row;
    for (const TextHit& t : texts)
        if (t.band == BandKind::Detail && t.row == label->row && qAbs(t.rect.top() - label->rect.top()) < 0.5)
            row.push_back(t);
    std::sort(row.begin(), row.end(), [](const TextHit& a, const TextHit& b) { return a.rect.left() < b.rect.left(); });
    QStringList cells;
    for (const TextHit& t : row)
        cells << t.text;
    return cells;
}

// The descriptions of the printed lines, top to bottom.
inline QStringList lineDescriptions(const std::vector<TextHit>& texts)
{
    qreal left = 1e9;
    for (const TextHit& t : texts)
        if (t.band == BandKind::Detail)
            left = std::min(left, t.rect.left());
    std::vector<TextHit> first;
    for (const TextHit& t : texts)
        if (t.band == BandKind::Detail && qAbs(t.rect.left() - left) < 0.01 && !t.text.startsWith(QStringLiteral("Non-Cash: ")))
            first.push_back(t);
    std::sort(first.begin(), first.end(), [](const TextHit& a, const TextHit& b) { return a.rect.top() < b.rect.top(); });
    QStringList out;
    for (const TextHit& t : first)
        out << t.text;
    return out;
}

}  // namespace lark::test
