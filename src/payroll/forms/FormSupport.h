#pragma once
// Small pieces the payroll windows share: amounts as text, the year and
// frequency lists, and a grid delegate that can refuse an
// edit before it starts and checks what is typed.

#include "core/Money.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateSets.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>
#include <optional>

class QDialog;
class QHBoxLayout;
class QTableWidgetItem;

namespace lark::payroll {

// At least `minPlaces` decimals, more (up to four) when the amount has them:
// "8151.00", "0.15", "0.125".
QString amountText(Money m, int minPlaces = 2);

// The company's years, this one and the next (offeredYears); `chosen`
// current when in the list.
void fillYears(QComboBox* box, db::Database& db, int chosen = 0);
// "Monthly", "Fortnightly", "Weekly", "4-Weekly" with their codes as item data.
void fillFrequencies(QComboBox* box);

// The first steps of "Load Defaults" in a rate window: the file found (the
// program folder, then the installation), read and parsed by `parse`. When
// that fails the user is told ("Cannot Locate Defaults File !", "Invalid File
// Format !", or `failure` with the reason) and nullopt returned.
// `year` not 0: the file of that year's set (locateDefaultsFile).
// `foundPath`, when given, receives the file's path (to record where the set
// came from, RateSets.h).
template <class Parse>
auto readWindowDefaults(const QString& fileName, const QString& failure, Parse parse, int year = 0,
                        QString* foundPath = nullptr) -> std::optional<std::decay_t<decltype(*parse(QString()).value)>>
{
    const QString path = locateDefaultsFile(fileName, year);
    if (foundPath)
        *foundPath = path;
    if (path.isEmpty()) {
        prompter().error(QString::fromLatin1(kCannotLocateDefaults));
        return std::nullopt;
    }
    QString error;
    const auto text = readRateFile(path, &error);
    if (!text) {
        prompter().error(failure + error);
        return std::nullopt;
    }
    auto parsed = parse(*text);
    if (parsed.badFormat) {
        prompter().error(QString::fromLatin1(kInvalidFileFormat));
        return std::nullopt;
    }
    if (!parsed.ok()) {
        prompter().error(failure + parsed.error);
        return std::nullopt;
    }
    return std::move(parsed.value);
}

// The origin of a rate set, for the label beside it in a rate window:
// "Set: official (cfr.gov.mt, ...)".
QString setStatusText(const QString& origin);

// Asks whether to carry the latest `what` ("N.I. rates", "tax bands")
// forward to `year` (RateSets.h) and does it on Yes, telling the user what
// was carried or why nothing was. True when something was carried.
bool askCarryForward(db::Database& db, RateKind kind, const QString& what, int year, const QString& caption);

using lark::namedButton;
using lark::okCancelRow;
using lark::buttonRow;

// A date typed into a grid cell is read as a date box reads it ("dd/mm/yyyy"
// or "ddmmyyyy") and written back as "dd/mm/yyyy"; a text that is no date is
// left as typed, for the row's check to refuse.
void tidyDateCell(QTableWidgetItem* item);

// Accepts amounts as Money::parse does (sign, grouping, four decimals).
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A delegate whose editors may be refused (`mayEdit` returns false: no
// editor) and which gives each column's editor a validator.
class GuardedDelegate : public QStyledItemDelegate {
public:
    using Gate = std::function<bool(const QModelIndex&)>;
    using ValidatorFor = std::function<QValidator*(const QModelIndex&, QObject* parent)>;
    GuardedDelegate(Gate mayEdit, ValidatorFor validatorFor, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Gate m_mayEdit;
    ValidatorFor m_validatorFor;
};

}  // namespace lark::payroll
