#include "payroll/forms/RunChooser.h"

#include "core/Prompter.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RunSelection.h"
#include "payroll/forms/FormSupport.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lark::payroll {

RunChooser::RunChooser(db::Database& db, QWidget* parent, const QString& caption)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmSelYearRun"));
    setWindowTitle(caption.isEmpty() ? kChooseRunCaption : caption);

    m_frq = new QComboBox(this);
    m_frq->setObjectName(QStringLiteral("cmbFrq"));
    fillFrequencies(m_frq);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    fillYears(m_year, m_db, QDate::currentDate().year());
    m_run = new QComboBox(this);
    m_run->setObjectName(QStringLiteral("cmbRun"));
    m_run->setMinimumContentsLength(6);

    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("Frequency"), m_frq);
    m_form->addRow(QStringLiteral("Year"), m_year);
    m_form->addRow(QStringLiteral("Run"), m_run);

    // The sets carried forward to the chosen year, said beside the runs.
    m_rateNotes = new QLabel(this);
    m_rateNotes->setObjectName(QStringLiteral("lblRateNotes"));
    m_rateNotes->setWordWrap(true);
    m_rateNotes->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(m_rateNotes);
    layout->addLayout(okCancelRow(this));

    connect(m_frq, &QComboBox::currentIndexChanged, this, &RunChooser::fillRuns);
    connect(m_year, &QComboBox::currentIndexChanged, this, &RunChooser::fillRuns);

    // Chosen to start with: the first frequency that has processed runs, in
    // the latest year it has them.
    try {
        if (const auto first = PayrunRepository(m_db).firstProcessed()) {
            m_year->setCurrentIndex(m_year->findData(first->second));
            m_frq->setCurrentIndex(m_frq->findData(frequencyCode(first->first)));
        }
    } catch (const Error& e) {
        showError(e);
    }
}

void RunChooser::fillRuns()
{
    m_run->clear();
    m_rateNotes->clear();
    m_rateNotes->hide();
    const auto f = frequencyFromCode(m_frq->currentData().toString());
    const int year = m_year->currentData().toInt();
    if (!f || year == 0)
        return;
    try {
        for (int r : PayrunRepository(m_db).processedRunNumbers(*f, year))
            m_run->addItem(QString::number(r), r);
        const QStringList notes = carriedNotes(m_db, year);
        m_rateNotes->setText(notes.join(u'\n'));
        m_rateNotes->setVisible(!notes.isEmpty());
    } catch (const Error& e) {
        showError(e);
    }
    m_run->setCurrentIndex(-1);
}

void RunChooser::accept()
{
    if (const QString problem =
            runChoiceProblem(m_frq->currentIndex() >= 0, m_year->currentIndex() >= 0, m_run->currentIndex() >= 0);
        !problem.isEmpty()) {
        prompter().error(problem);
        return;
    }
    QDialog::accept();
}

rPaySel RunChooser::selection() const
{
    if (result() != QDialog::Accepted)
        return {};
    return {m_frq->currentData().toString(), m_year->currentData().toInt(), m_run->currentData().toInt()};
}

rPaySel RunChooser::choose(db::Database& db, QWidget* parent, const QString& caption)
{
    RunChooser dlg(db, parent, caption);
    dlg.exec();
    return dlg.selection();
}

// ---------------------------------------------------------------- with department and section

namespace {

// A list with its "All" box: ticking "All" disables the list; a list with
// nothing in it keeps "All" ticked.
void pairWithAll(QComboBox* list, QCheckBox* all)
{
    all->setChecked(true);
    list->setEnabled(false);
    all->setEnabled(list->count() > 0);
    QObject::connect(all, &QCheckBox::toggled, list, [list](bool on) {
        list->setEnabled(!on);
        if (!on && list->currentIndex() < 0)
            list->setCurrentIndex(0);
    });
}

QWidget* row(QWidget* parent, QComboBox* list, QCheckBox* all)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(list, 1);
    l->addWidget(all);
    return w;
}

}  // namespace

RunDepartmentChooser::RunDepartmentChooser(db::Database& db, QWidget* parent, const QString& caption)
    : RunChooser(db, parent, caption)
{
    setObjectName(QStringLiteral("frmSelYearRunDepSec"));
    m_dep = new QComboBox(this);
    m_dep->setObjectName(QStringLiteral("cmbDep"));
    m_allDep = new QCheckBox(QStringLiteral("All"), this);
    m_allDep->setObjectName(QStringLiteral("chkAllDep"));
    m_sec = new QComboBox(this);
    m_sec->setObjectName(QStringLiteral("cmbSec"));
    m_allSec = new QCheckBox(QStringLiteral("All"), this);
    m_allSec->setObjectName(QStringLiteral("chkAllSec"));
    try {
        for (const NamedId& d : listDepartments(db))
            m_dep->addItem(d.name, d.id);
        for (const NamedId& s : listSections(db))
            m_sec->addItem(s.name, s.id);
    } catch (const Error& e) {
        showError(e);
    }
    m_dep->setCurrentIndex(-1);
    m_sec->setCurrentIndex(-1);
    pairWithAll(m_dep, m_allDep);
    pairWithAll(m_sec, m_allSec);
    form()->addRow(QStringLiteral("Department"), row(this, m_dep, m_allDep));
    form()->addRow(QStringLiteral("Section"), row(this, m_sec, m_allSec));
}

rPaySelDepSec RunDepartmentChooser::selectionDepSec() const
{
    rPaySelDepSec s;
    s.run = selection();
    s.allDepartments = m_allDep->isChecked() || m_dep->currentIndex() < 0;
    s.depId = s.allDepartments ? 0 : m_dep->currentData().toInt();
    s.allSections = m_allSec->isChecked() || m_sec->currentIndex() < 0;
    s.secId = s.allSections ? 0 : m_sec->currentData().toInt();
    return s;
}

rPaySelDepSec RunDepartmentChooser::choose(db::Database& db, QWidget* parent, const QString& caption)
{
    RunDepartmentChooser dlg(db, parent, caption);
    dlg.exec();
    return dlg.selectionDepSec();
}

}  // namespace lark::payroll
