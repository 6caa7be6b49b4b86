#include "leave/forms/LeaveReportDialogs.h"

#include "core/forms/DateBox.h"
#include "reports/leave/LeaveReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::leave {
namespace {

QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace

DepartmentChooser::DepartmentChooser(const std::vector<std::pair<int, QString>>& departments, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelDep"));
    setWindowTitle(reports::leave::kChooseDepartmentCaption);
    auto* layout = new QVBoxLayout(this);
    m_all = new QCheckBox(QStringLiteral("All"), this);
    m_all->setObjectName(QStringLiteral("chkAll"));
    m_all->setChecked(true);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cboDep"));
    m_list->setMinimumWidth(220);
    for (const auto& [id, name] : departments)
        m_list->addItem(name, id);
    m_list->setEnabled(false);
    layout->addWidget(m_all);
    layout->addWidget(m_list);
    layout->addWidget(okCancel(this));
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        m_list->setEnabled(!all);
        if (!all && m_list->count() > 0)
            m_list->setCurrentIndex(0);
    });
}

int DepartmentChooser::chosen() const
{
    if (m_all->isChecked() || m_list->currentIndex() < 0)
        return kAllDepartments;
    return m_list->currentData().toInt();
}

int DepartmentChooser::choose(const std::vector<std::pair<int, QString>>& departments, QWidget* parent)
{
    DepartmentChooser d(departments, parent);
    return d.exec() == QDialog::Accepted ? d.chosen() : kNoDepartmentChosen;
}

DatePrompt::DatePrompt(const QString& question, const QDate& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDatePrompt"));
    setWindowTitle(question);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(question, this);
    label->setObjectName(QStringLiteral("lblQuestion"));
    m_date = new DateBox(QStringLiteral("dtDate"), this);
    m_date->setCaption(question);
    m_date->setDate(initial);
    layout->addWidget(label);
    layout->addWidget(m_date);
    layout->addWidget(okCancel(this));
}

QDate DatePrompt::date() const { return m_date->date(); }

void DatePrompt::accept()
{
    if (m_date->checkFilled())
        QDialog::accept();
}

std::optional<QDate> DatePrompt::ask(const QString& question, const QDate& initial, QWidget* parent)
{
    DatePrompt d(question, initial, parent);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.date();
}

}  // namespace lark::leave
