#include "leave/forms/CopyLeaveDialog.h"

#include "core/forms/ButtonRows.h"
#include "core/forms/DateBox.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "leave/AttendanceExchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::leave {

CopyLeaveDialog::CopyLeaveDialog(db::Database& db, const Posting& source, int empNo, ClockingsWriter* writer,
                                 EmployeeSearch search, QWidget* parent)
    : QDialog(parent), m_db(db), m_source(source), m_writer(writer), m_search(std::move(search))
{
    setObjectName(QStringLiteral("frmCopyLeave"));
    setWindowTitle(QStringLiteral("Function - Copy Leave To Other Dates (Bulk Posting)"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* data = new QGroupBox(QStringLiteral("Data To Copy"), this);
    auto* dl = new QGridLayout(data);
    auto* kind = new QLabel(copyKindCaption(source.oper), data);
    kind->setObjectName(QStringLiteral("lblKind"));
    QFont bold = kind->font();
    bold.setBold(true);
    kind->setFont(bold);
    dl->addWidget(kind, 0, 0, 1, kLeaveTypeCount);
    for (int i = 0; i < kLeaveTypeCount; ++i) {
        dl->addWidget(new QLabel(QLatin1String(leaveTypes()[i].caption), data), 1, i);
        auto* amount = new QLineEdit(formatAmount(source.amounts[i]), data);
        amount->setObjectName(QStringLiteral("edtAmount%1").arg(i));
        amount->setReadOnly(true);
        amount->setAlignment(Qt::AlignRight);
        amount->setMaximumWidth(80);
        dl->addWidget(amount, 2, i);
    }
    layout->addWidget(data);

    auto* params = new QGroupBox(QStringLiteral("Copy Parameters"), this);
    auto* pl = new QGridLayout(params);
    m_from = new DateBox(QStringLiteral("edtDateFrom"), params);
    m_from->setCaption(QStringLiteral("Date From"));
    m_to = new DateBox(QStringLiteral("edtDateTo"), params);
    m_to->setCaption(QStringLiteral("Date To"));
    for (DateBox* e : {m_from, m_to}) {
        e->setDate(source.leaveDate);
        e->setMaximumWidth(140);
    }
    pl->addWidget(new QLabel(QStringLiteral("Date From"), params), 0, 0);
    pl->addWidget(m_from, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Date To"), params), 0, 2);
    pl->addWidget(m_to, 0, 3);
    m_emp = new QLineEdit(QString::number(empNo), params);
    m_emp->setObjectName(QStringLiteral("edtEmpNo"));
    m_emp->setMaximumWidth(110);
    auto* searchButton = new QPushButton(QStringLiteral("Search"), params);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    m_all = new QCheckBox(QStringLiteral("All Employees"), params);
    m_all->setObjectName(QStringLiteral("chkAll"));
    pl->addWidget(new QLabel(QStringLiteral("Employee to Copy to"), params), 1, 0);
    pl->addWidget(m_emp, 1, 1);
    pl->addWidget(searchButton, 1, 2);
    pl->addWidget(m_all, 1, 3);
    m_saturdays = new QCheckBox(QStringLiteral("Skip Saturdays"), params);
    m_saturdays->setObjectName(QStringLiteral("chkSat"));
    m_sundays = new QCheckBox(QStringLiteral("Skip Sundays"), params);
    m_sundays->setObjectName(QStringLiteral("chkSun"));
    m_holidays = new QCheckBox(QStringLiteral("Skip Public Holidays"), params);
    m_holidays->setObjectName(QStringLiteral("chkPub"));
    m_overwrite = new QCheckBox(QStringLiteral("Overwrite Existing Data"), params);
    m_overwrite->setObjectName(QStringLiteral("chkOverwrite"));
    int col = 0;
    for (QCheckBox* c : {m_saturdays, m_sundays, m_holidays, m_overwrite}) {
        c->setChecked(true);
        pl->addWidget(c, 2, col++);
    }
    layout->addWidget(params);

    auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("btnCopy"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addLayout(buttonRow({}, {copyButton, cancel}));

    connect(m_all, &QCheckBox::toggled, this, [this, searchButton](bool all) {
        m_emp->setEnabled(!all);
        searchButton->setEnabled(!all);
    });
    connect(searchButton, &QPushButton::clicked, this, [this] {
        const int chosen = m_search ? m_search(this) : -1;
        if (chosen >= 0)
            m_emp->setText(QString::number(chosen));
    });
    connect(copyButton, &QPushButton::clicked, this, &CopyLeaveDialog::copy);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyLeaveDialog::copy()
{
    Prompter& ask = prompter();
    if (!m_from->check() || !m_to->check())
        return;  // a text that is no date: told, and the focus is back in its box
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (const QString problem = copyPeriodProblem(from, to); !problem.isEmpty()) {
        ask.error(problem);
        return;
    }
    if (!ask.confirm(QStringLiteral("Are you sure to Copy Leave Data ?"))) {
        ask.information(QStringLiteral("Copy Aborted !"));
        return;
    }
    if (m_overwrite->isChecked() &&
        !ask.confirm(QStringLiteral("This procedure will OVERWRITE any existing Data. Are you sure ?"),
                     MessageKind::Warning)) {
        ask.information(QStringLiteral("Copy Aborted !"));
        return;
    }
    const bool offsets = m_writer && ask.confirm(QStringLiteral("Include Leave Offsets for Attendance Records?"));
    CopyRequest r;
    r.oper = m_source.oper;
    r.amounts = m_source.amounts;
    r.from = from;
    r.to = to;
    r.empNo = m_emp->text().trimmed().toInt();
    r.allEmployees = m_all->isChecked();
    r.skipSaturdays = m_saturdays->isChecked();
    r.skipSundays = m_sundays->isChecked();
    r.skipHolidays = m_holidays->isChecked();
    r.overwrite = m_overwrite->isChecked();
    BulkLeave::Written writeBack;
    if (m_writer && storedOper(r.oper) == kApplied)
        writeBack = [&](const Posting& row, bool added) { m_writer->writeBackCopied(row, added, offsets); };
    try {
        m_posted = BulkLeave(m_db).copy(r, writeBack);
        ask.information(QString::number(m_posted) + QStringLiteral(" records have been posted !"));
    } catch (const Error& e) {
        ask.error(QStringLiteral("An error has occurred on Filing. Run Aborted !\r\r") + e.message());
    }
    accept();
}

}  // namespace lark::leave
