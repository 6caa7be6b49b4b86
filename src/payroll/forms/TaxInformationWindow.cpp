#include "payroll/forms/TaxInformationWindow.h"

#include "core/Prompter.h"
#include "payroll/NiMondays.h"
#include "payroll/forms/FormSupport.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lark::payroll {

TaxInformationWindow::TaxInformationWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFSSInfo"));
    setWindowTitle(QString::fromLatin1(kFssInfoCaption));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memInfo"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttonRow({}, {close}));
    resize(760, 520);
    try {
        m_calc = loadFssCalculation(db, f, year, runNo, empNo);
        m_text->setPlainText(fssInfoLines(m_calc.data, m_calc.inputs.runNo, m_calc.inputs.runsInYear).join(u'\n'));
    } catch (const Error& e) {
        prompter().error(QString::fromLatin1(ExtraNiText::kErrorOpening) + e.message());
    }
}

QString TaxInformationWindow::text() const { return m_text->toPlainText(); }

}  // namespace lark::payroll
