/*
 * Builds the birthdays dialog and turns its month and year into a report preview. The constructor
 * fills the months in calendar order and the years from birthdayYears, both preset to the given
 * date or today. btnPrintClick reads them back, loads that month's birthdays and builds the page
 * model with the company name and print date. It then opens the model in a preview kept in
 * m_preview.
 */
#include "reports/lists/forms/BirthdaysWindow.h"

#include "core/forms/ButtonRows.h"
#include "core/Prompter.h"
#include "reports/BandedReport.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/forms/EmployeeListWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::reports::lists {

BirthdaysWindow::BirthdaysWindow(db::Database& db, QWidget* parent, const QDate& today) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmbdayrep"));
    setWindowTitle(QLatin1String(kBirthdaysCaption));
    const QDate now = today.isValid() ? today : QDate::currentDate();

    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cmbMonth"));
    m_month->addItems(monthNames());
    // Index 0 is January, so the month is index + 1 here and in btnPrintClick.
    m_month->setCurrentIndex(now.month() - 1);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    m_year->addItems(birthdayYears(now));
    // findText gives -1 when the current year is not listed, which leaves no year selected. Print
    // then refuses with "Choose a year."
    m_year->setCurrentIndex(m_year->findText(QString::number(now.year())));
    form->addRow(QStringLiteral("Month"), m_month);
    form->addRow(QStringLiteral("Year"), m_year);
    box->addLayout(form);

    box->addLayout(printCloseRow(this, [this] { btnPrintClick(); }));
}

bool BirthdaysWindow::btnPrintClick()
{
    if (m_month->currentIndex() < 0) {
        prompter().error(QStringLiteral("Choose a month."));
        return false;
    }
    bool ok = false;
    const int year = m_year->currentText().toInt(&ok);
    if (!ok) {
        prompter().error(QStringLiteral("Choose a year."));
        return false;
    }
    const int month = m_month->currentIndex() + 1;
    PageModel model;
    try {
        ListHeading heading;
        heading.companyName = readCompany(m_db).name;
        // A date set by setPrintedOn wins over today's, so the printed date can be fixed.
        heading.printedOn = m_printedOn.isValid() ? m_printedOn : QDate::currentDate();
        // Only the month filters the load; the year goes to the report builder alone.
        model = buildBirthdaysReport(loadBirthdays(m_db, month), month, year, heading);
    } catch (const Error& e) {
        // A read or build error is shown, and nothing is previewed.
        showError(e);
        return false;
    }
    m_preview = showPreview(std::move(model), this);
    return true;
}

}  // namespace lark::reports::lists
