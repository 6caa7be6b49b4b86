/*
 * Reads and writes the wizard's per-step flags in an INI file, under section(year) and
 * wizardStepKey. Nothing is cached, so each call opens the file.
 */
#include "payroll/YearWizardRecord.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

namespace lark::payroll {

QString wizardStepKey(WizardStep s)
{
    switch (s) {
    case WizardStep::Periods:
        return QStringLiteral("Per");
    case WizardStep::NiRates:
        return QStringLiteral("NI");
    case WizardStep::SingleBands:
        return QStringLiteral("single");
    case WizardStep::MarriedBands:
        return QStringLiteral("married");
    case WizardStep::OtherBands:
        return QStringLiteral("others");
    }
    // This is reached only for a value outside the enum, and gives an empty key.
    return {};
}

// The company code is trimmed, so " ACME " and "ACME" share the section "ACME/2026". A blank code
// gives "2026".
YearWizardRecord::YearWizardRecord(const QString& companyCode, const QString& path)
    : m_company(companyCode.trimmed()), m_path(path.isEmpty() ? ProgramFolder::file(QStringLiteral("initYr.ini")) : path)
{
}

QString YearWizardRecord::section(int year) const
{
    return m_company.isEmpty() ? QString::number(year) : m_company + u'/' + QString::number(year);
}

bool YearWizardRecord::isDone(int year, WizardStep s) const
{
    return IniFile(m_path).readBool(section(year), wizardStepKey(s), false);
}

bool YearWizardRecord::setDone(int year, WizardStep s, bool done, QString* error)
{
    IniFile ini(m_path);
    ini.writeBool(section(year), wizardStepKey(s), done);
    return ini.save(error);
}

}  // namespace lark::payroll
