#include "payroll/forms/RunRangeDialog.h"

#include "core/Prompter.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RunSelection.h"
#include "payroll/forms/FormSupport.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lark::payroll {

RunRangeDialog::RunRangeDialog(db::Database& db, QWidget* parent, const QString& caption, const QString& frq, int year)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmSelPayFromTo"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Payroll Period") : caption);

    m_frq = new QComboBox(this);
    m_frq->setObjectName(QStringLiteral("cmbFrq"));
    fillFrequencies(m_frq);
    if (!frq.isEmpty())
        m_frq->setCurrentIndex(m_frq->findData(frq));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    fillYears(m_year, m_db, year > 0 ? year : QDate::currentDate().year());
    m_from = new QComboBox(this);
    m_from->setObjectName(QStringLiteral("cmbFromRun"));
    m_from->setMinimumContentsLength(6);
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("cmbToRun"));
    m_to->setMinimumContentsLength(6);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Frequency"), m_frq);
    form->addRow(QStringLiteral("Year"), m_year);
    form->addRow(QStringLiteral("From Run No."), m_from);
    form->addRow(QStringLiteral("To Run No."), m_to);

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(form);
    m_layout->addLayout(okCancelRow(this));

    // With no frequency given: the first one with processed runs, in its
    // latest year.
    if (frq.isEmpty()) {
        try {
            if (const auto first = PayrunRepository(m_db).firstProcessed()) {
                m_frq->setCurrentIndex(m_frq->findData(frequencyCode(first->first)));
                if (year <= 0)
                    m_year->setCurrentIndex(m_year->findData(first->second));
            }
        } catch (const Error& e) {
            showError(e);
        }
    }
    connect(m_frq, &QComboBox::currentIndexChanged, this, &RunRangeDialog::fillRuns);
    connect(m_year, &QComboBox::currentIndexChanged, this, &RunRangeDialog::fillRuns);
    fillRuns();
}

void RunRangeDialog::fillRuns()
{
    m_from->clear();
    m_to->clear();
    const auto f = frequencyFromCode(m_frq->currentData().toString());
    const int year = m_year->currentData().toInt();
    if (!f || year == 0)
        return;
    try {
        for (int r : PayrunRepository(m_db).processedRunNumbers(*f, year)) {
            m_from->addItem(QString::number(r), r);
            m_to->addItem(QString::number(r), r);
        }
    } catch (const Error& e) {
        showError(e);
    }
    m_from->setCurrentIndex(m_from->count() > 0 ? 0 : -1);
    m_to->setCurrentIndex(m_to->count() - 1);
}

void RunRangeDialog::accept()
{
    if (const QString problem = runChoiceProblem(m_frq->currentIndex() >= 0, m_year->currentIndex() >= 0,
                                                 m_from->currentIndex() >= 0 && m_to->currentIndex() >= 0);
        !problem.isEmpty()) {
        prompter().error(problem);
        return;
    }
    if (m_from->currentData().toInt() > m_to->currentData().toInt()) {
        prompter().error(QStringLiteral("The first run comes after the last one: choose the runs again."));
        return;
    }
    QDialog::accept();
}

void RunRangeDialog::addPanel(QWidget* panel)
{
    panel->setParent(this);
    m_layout->insertWidget(m_layout->count() - 1, panel);
}

RunRange RunRangeDialog::selection() const
{
    if (result() != QDialog::Accepted)
        return {};
    return {m_frq->currentData().toString(), m_year->currentData().toInt(), m_from->currentData().toInt(),
            m_to->currentData().toInt()};
}

RunRange RunRangeDialog::choose(db::Database& db, QWidget* parent, const QString& caption, const QString& frq, int year)
{
    RunRangeDialog dlg(db, parent, caption, frq, year);
    dlg.exec();
    return dlg.selection();
}

}  // namespace lark::payroll
