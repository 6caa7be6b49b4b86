#pragma once
// The four pay frequencies: their one-letter codes ("M", "F", "W", "K"), the
// names shown in lists and messages, and their order (monthly first), which
// is also the order in which a year is initialised.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace lark::payroll {

enum class Frequency { Monthly, Fortnightly, Weekly, FourWeekly };

inline constexpr std::array<Frequency, 4> kFrequencies{Frequency::Monthly, Frequency::Fortnightly,
                                                      Frequency::Weekly, Frequency::FourWeekly};

QString frequencyCode(Frequency f);                          // "M", "F", "W", "K"
QString frequencyName(Frequency f);                          // "Monthly", "Fortnightly", "Weekly", "4-Weekly"
std::optional<Frequency> frequencyFromCode(QStringView code);  // any case; nullopt for anything else
QStringList frequencyNames();                                // the four names in order

}  // namespace lark::payroll
