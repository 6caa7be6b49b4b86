#pragma once
// What the start-of-year wizard remembers: for each company and year, which
// of its four steps were confirmed as done. Kept in initYr.ini in the
// program folder, one section per company and year ("ACME/2026"; a record
// made without a company uses the year alone, "2026"), keys "Per", "NI",
// "single", "married" and "others" (the other tax computations of the
// year's set), 1 when done (absent means not done).

#include <QString>

namespace lark::payroll {

enum class WizardStep { Periods, NiRates, SingleBands, MarriedBands, OtherBands };

QString wizardStepKey(WizardStep s);  // "Per", "NI", "single", "married", "others"

class YearWizardRecord {
public:
    // `path` empty: initYr.ini in the program folder.
    explicit YearWizardRecord(const QString& companyCode, const QString& path = {});

    QString section(int year) const;
    bool isDone(int year, WizardStep s) const;  // read from the file each time
    // Writes the flag at once; false with `error` set when the file cannot
    // be written.
    bool setDone(int year, WizardStep s, bool done, QString* error = nullptr);

    const QString& path() const { return m_path; }

private:
    QString m_company;
    QString m_path;
};

}  // namespace lark::payroll
