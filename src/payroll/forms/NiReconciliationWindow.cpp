#include "payroll/forms/NiReconciliationWindow.h"

#include "core/Prompter.h"
#include "payroll/NiCheck.h"
#include "payroll/forms/FormSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lark::payroll {

NiReconciliationWindow::NiReconciliationWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmReconsNIB"));
    setWindowTitle(QString::fromLatin1(NiCheckText::kCaption));

    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("edtYear"));
    m_year->setRange(1990, 2100);
    m_year->setValue(QDate::currentDate().year());
    m_frq = new QComboBox(this);
    m_frq->setObjectName(QStringLiteral("cmbFrq"));
    for (const char* code : {"F", "M", "W", "K"})
        m_frq->addItem(QString::fromLatin1(code));
    m_frq->setCurrentIndex(1);
    m_check = namedButton(this, "btnCheck", QStringLiteral("Check"));
    m_repair = new QCheckBox(QStringLiteral("Repair on Errors Found"), this);
    m_repair->setObjectName(QStringLiteral("chkRepair"));
    m_errors = new QListWidget(this);
    m_errors->setObjectName(QStringLiteral("lstErrors"));
    QFont mono = m_errors->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_errors->setFont(mono);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_close = namedButton(this, "btnClose", QStringLiteral("Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Year to Check"), m_year);
    form->addRow(QStringLiteral("Payroll Frequency"), m_frq);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addSpacing(24);
    auto* actions = new QVBoxLayout;
    actions->addWidget(m_check);
    actions->addWidget(m_repair);
    top->addLayout(actions);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Errors Found (Missing N.I. Break-Down)"), this));
    layout->addWidget(m_errors, 1);
    layout->addLayout(bottom);
    resize(640, 460);

    connect(m_check, &QPushButton::clicked, this, &NiReconciliationWindow::check);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_repair, &QCheckBox::toggled, this, [](bool on) {
        if (on)
            prompter().warning(QString::fromLatin1(NiCheckText::kBackupWarning));
    });
}

void NiReconciliationWindow::check()
{
    const bool repair = m_repair->isChecked();
    if (repair && !prompter().confirm(QString::fromLatin1(NiCheckText::kBackupQuestion), MessageKind::Warning))
        return;
    const auto f = frequencyFromCode(m_frq->currentText());
    if (!f)
        return;
    m_errors->clear();
    m_check->setEnabled(false);
    NiCheckResult r;
    try {
        NiBreakdownCheck checker(m_db, m_settings);
        r = checker.run(m_year->value(), *f, repair, [this](const QString& s) {
            m_status->setText(s);
            QApplication::processEvents();
        });
    } catch (const std::exception& e) {
        m_check->setEnabled(true);
        prompter().error(QString::fromUtf8(e.what()));
        return;
    }
    m_check->setEnabled(true);
    m_errors->addItems(r.list);
    if (r.aborted)
        prompter().error(r.abortMessage);
    m_status->setText(r.status);
}

QStringList NiReconciliationWindow::errors() const
{
    QStringList out;
    for (int i = 0; i < m_errors->count(); ++i)
        out << m_errors->item(i)->text();
    return out;
}

QString NiReconciliationWindow::status() const { return m_status->text(); }

}  // namespace lark::payroll
