#pragma once
// How the suite shows values to people: dates as "dd/mm/yyyy", amounts with
// a '.' point, no currency symbol. Windows, reports and larkctl all format
// through here, so the value types stay free of presentation.

#include "core/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace lark::Format {

QString date(const QDate& d);  // "dd/mm/yyyy"; empty for a null date

// Accepts "d/m/yyyy" and "dd/mm/yyyy" (also with "-" or "."); nullopt when
// the text is not a real calendar date.
std::optional<QDate> parseDate(const QString& text);

// "1234.56", or "1,234.56" with grouping; places 0..4.
QString amount(Money m, int places = 2, bool grouping = false);

}  // namespace lark::Format
