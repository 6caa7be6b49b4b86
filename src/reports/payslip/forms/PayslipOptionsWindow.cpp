#include "reports/payslip/forms/PayslipOptionsWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lark::reports::payslip {

namespace {

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool on = false)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

PayslipOptionsWindow::PayslipOptionsWindow(const Settings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPayslipOp"));
    setWindowTitle(QStringLiteral("Payslip Options"));
    setModal(true);

    auto* box = new QVBoxLayout(this);

    // Employees.
    auto* employees = new QGroupBox(QStringLiteral("Employees"), this);
    auto* eg = new QGridLayout(employees);
    auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    m_empFrom = new QLineEdit(QStringLiteral("1"), employees);
    m_empFrom->setObjectName(QStringLiteral("edtEmpFrom"));
    m_empTo = new QLineEdit(QStringLiteral("1"), employees);
    m_empTo->setObjectName(QStringLiteral("edtEmpTo"));
    for (QLineEdit* e : {m_empFrom, m_empTo}) {
        e->setValidator(digits);
        e->setMaxLength(9);
        e->setMaximumWidth(90);
        e->installEventFilter(this);
    }
    m_allEmp = check(employees, "chkAllEmp", QStringLiteral("All"), true);
    eg->addWidget(new QLabel(QStringLiteral("From Employee"), employees), 0, 0);
    eg->addWidget(m_empFrom, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("To Employee"), employees), 0, 2);
    eg->addWidget(m_empTo, 0, 3);
    eg->addWidget(m_allEmp, 0, 4);
    auto* payDate = new DateBox(QStringLiteral("edtPayDate"), employees);
    payDate->setDate(QDate::currentDate());
    payDate->setCaption(QStringLiteral("Pay Date"));
    payDate->setReadOnly(true);
    payDate->setFixedWidth(120);
    m_payDate = payDate;
    eg->addWidget(new QLabel(QStringLiteral("Pay Date"), employees), 1, 0);
    eg->addWidget(m_payDate, 1, 1);
    eg->setColumnStretch(5, 1);
    box->addWidget(employees);

    // Printing.
    auto* printing = new QGroupBox(QStringLiteral("Options"), this);
    auto* pg = new QGridLayout(printing);
    m_onePerPage = check(printing, "chkoneperpage", QStringLiteral("Print One Payslip per Page"));
    m_water = check(printing, "chkwater", QStringLiteral("Print Water Mark"));
    m_email = check(printing, "chkemail", QStringLiteral("Send E-Mail After Preview"));
    m_zeroPay = check(printing, "chkPrintZeroPay", QStringLiteral("Print Payslips With ZERO (0) Net Pay"), true);
    m_sick = check(printing, "chkSickLeave", QStringLiteral("Show Sick Leave (if applicable)"));
    m_special = check(printing, "chkSpecLeave", QStringLiteral("Show Special Leave (if applicable)"));
    m_wholeYear = check(printing, "chkLveAllYr", QStringLiteral("Include Whole Year for Leave Balances Calculation"));
    m_bold = check(printing, "chkBold", QStringLiteral("Disable Bold Fonts"));
    m_address = check(printing, "chkAddress", QStringLiteral("Print Employee Address"));
    m_excludeIfEmail = check(printing, "chkExcludeIfEmail", QStringLiteral("Exclude Employees with Valid e-Mail Address"));
    m_fontRatio = check(printing, "chkFR", QStringLiteral("Ignore Screen Font Ratio"));
    const QList<QCheckBox*> left = {m_onePerPage, m_water, m_email, m_zeroPay, m_excludeIfEmail, m_address};
    const QList<QCheckBox*> right = {m_sick, m_special, m_wholeYear, m_bold, m_fontRatio};
    for (int i = 0; i < left.size(); ++i)
        pg->addWidget(left[i], i, 0);
    for (int i = 0; i < right.size(); ++i)
        pg->addWidget(right[i], i, 1);
    m_minLines = new QLineEdit(QString::number(settings.get(Keys::PayslipMinLines)), printing);
    m_minLines->setObjectName(QStringLiteral("edtMinLines"));
    m_minLines->setMaxLength(4);
    m_minLines->setMaximumWidth(60);
    m_minLines->installEventFilter(this);
    auto* minRow = new QHBoxLayout;
    minRow->addWidget(new QLabel(QStringLiteral("Min. Lines"), printing));
    minRow->addWidget(m_minLines);
    minRow->addStretch(1);
    pg->addLayout(minRow, int(right.size()), 1);
    box->addWidget(printing);

    // Signatures.
    auto* signatures = new QGroupBox(QStringLiteral("Signatures"), this);
    auto* sg = new QHBoxLayout(signatures);
    static const char* const names[] = {"chkSign1", "chkSign2", "chkSign3", "chkSign4"};
    static const char* const captions[] = {"Processed By", "Checked By", "Issued By", "Received By"};
    for (int i = 0; i < 4; ++i) {
        m_sign[i] = check(signatures, names[i], QString::fromLatin1(captions[i]));
        sg->addWidget(m_sign[i]);
        connect(m_sign[i], &QCheckBox::clicked, this, &PayslipOptionsWindow::signatureClick);
    }
    box->addWidget(signatures);

    // Comment, and the company's e-mail settings beside it.
    auto* commentRow = new QHBoxLayout;
    auto* commentBox = new QGroupBox(QStringLiteral("Comment"), this);
    auto* cg = new QVBoxLayout(commentBox);
    m_note = new QPlainTextEdit(commentBox);
    m_note->setObjectName(QStringLiteral("memNote"));
    m_note->setFixedHeight(64);
    cg->addWidget(m_note);
    commentRow->addWidget(commentBox, 1);
    auto* mailBox = new QGroupBox(QStringLiteral("E-Mail (this company)"), this);
    auto* mg = new QFormLayout(mailBox);
    m_attach = new QComboBox(mailBox);
    m_attach->setObjectName(QStringLiteral("cboAttach"));
    m_attach->addItem(QStringLiteral("PDF (text)"), attachmentWord(MailAttachment::Pdf));
    m_attach->addItem(QStringLiteral("Picture (JPEG)"), attachmentWord(MailAttachment::Picture));
    m_password = new QComboBox(mailBox);
    m_password->setObjectName(QStringLiteral("cboPassword"));
    m_password->addItem(QStringLiteral("No password"), ruleWord(PasswordRule::None));
    m_password->addItem(QStringLiteral("ID card number"), ruleWord(PasswordRule::IdCard));
    m_password->addItem(QStringLiteral("Password kept for each employee"), ruleWord(PasswordRule::Kept));
    m_empPassword = new QPushButton(QStringLiteral("Employee Password..."), mailBox);
    m_empPassword->setObjectName(QStringLiteral("btnEmpPassword"));
    m_empPassword->setEnabled(false);
    mg->addRow(QStringLiteral("Attach as"), m_attach);
    mg->addRow(QStringLiteral("Protect with"), m_password);
    mg->addRow(QString(), m_empPassword);
    commentRow->addWidget(mailBox, 1);
    box->addLayout(commentRow);
    connect(m_empPassword, &QPushButton::clicked, this, [this] {
        if (m_passwordCommand)
            m_passwordCommand();
    });
    // A picture cannot be protected: protection means a PDF.
    connect(m_password, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            m_attach->setCurrentIndex(0);
    });
    connect(m_attach, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            m_password->setCurrentIndex(0);
    });

    // What the run's payslips lack, read before printing.
    auto* checkBox = new QGroupBox(QStringLiteral("Payslip Items Missing"), this);
    auto* kg = new QVBoxLayout(checkBox);
    m_check = new QPlainTextEdit(checkBox);
    m_check->setObjectName(QStringLiteral("memCheck"));
    m_check->setReadOnly(true);
    m_check->setFixedHeight(72);
    m_check->setPlainText(QStringLiteral("Not checked."));
    kg->addWidget(m_check);
    box->addWidget(checkBox);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PayslipOptionsWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_allEmp, &QCheckBox::clicked, this, &PayslipOptionsWindow::chkAllEmpClick);
    connect(m_email, &QCheckBox::clicked, this, &PayslipOptionsWindow::chkemailClick);
    for (QCheckBox* c : {m_zeroPay, m_fontRatio, m_special, m_sick, m_wholeYear, m_bold, m_address, m_excludeIfEmail})
        connect(c, &QCheckBox::clicked, this, &PayslipOptionsWindow::optionClick);
    connect(m_onePerPage, &QCheckBox::toggled, this, &PayslipOptionsWindow::chkoneperpageToggled);
    connect(m_note, &QPlainTextEdit::textChanged, this, &PayslipOptionsWindow::memNoteChange);
    chkAllEmpClick();
}

void PayslipOptionsWindow::setEmployee(int empNo)
{
    m_empFrom->setText(QString::number(empNo));
    m_empTo->setText(QString::number(empNo));
    m_allEmp->setChecked(false);
    chkAllEmpClick();
}

void PayslipOptionsWindow::setVariant(PayslipVariant variant)
{
    auto force = [](QCheckBox* box, bool on) {
        box->setChecked(on);
        box->setEnabled(false);
    };
    switch (variant) {
    case PayslipVariant::Standard:
    case PayslipVariant::Oakridge:
        break;
    case PayslipVariant::Brennan:
        force(m_address, false);
        force(m_excludeIfEmail, false);
        force(m_wholeYear, false);
        m_minLines->setText(QString::number(kDefaultMinLines));
        m_minLines->setEnabled(false);
        break;
    case PayslipVariant::Lombard:
        force(m_onePerPage, true);
        force(m_email, false);
        for (QCheckBox* sign : m_sign)
            force(sign, false);
        force(m_sick, false);
        force(m_special, false);
        force(m_water, false);
        force(m_address, false);
        force(m_excludeIfEmail, false);
        force(m_wholeYear, false);
        m_minLines->setText(QString::number(kDefaultMinLines));
        m_minLines->setEnabled(false);
        // The cheque is dated with it.
        m_payDate->setReadOnly(false);
        break;
    }
}

void PayslipOptionsWindow::setMailSettings(const PayslipMailSettings& settings)
{
    m_secretsKey = settings.secretsKey;
    m_attach->setCurrentIndex(m_attach->findData(attachmentWord(settings.attachment)));
    m_password->setCurrentIndex(m_password->findData(ruleWord(settings.rule)));
}

PayslipMailSettings PayslipOptionsWindow::mailSettings() const
{
    PayslipMailSettings s;
    s.attachment = attachmentFromWord(m_attach->currentData().toString()).value_or(MailAttachment::Pdf);
    s.rule = ruleFromWord(m_password->currentData().toString()).value_or(PasswordRule::None);
    s.secretsKey = m_secretsKey;
    return s;
}

void PayslipOptionsWindow::setCheck(const QStringList& lines)
{
    m_check->setPlainText(lines.isEmpty() ? QStringLiteral("Nothing is missing.")
                                          : QStringLiteral("- ") + lines.join(QStringLiteral("\n- ")));
}

void PayslipOptionsWindow::setPasswordCommand(std::function<void()> command)
{
    m_passwordCommand = std::move(command);
    m_empPassword->setEnabled(bool(m_passwordCommand));
}

void PayslipOptionsWindow::setPayDate(const QDate& date)
{
    if (date.isValid())
        m_payDate->setText(Format::date(date));
}

void PayslipOptionsWindow::chkAllEmpClick()
{
    const bool range = !m_allEmp->isChecked();
    m_empFrom->setEnabled(range);
    m_empTo->setEnabled(range);
}

void PayslipOptionsWindow::chkemailClick()
{
    const bool on = m_email->isChecked();
    m_water->setChecked(on);
    m_onePerPage->setChecked(on);
    if (on)
        m_excludeIfEmail->setChecked(false);
}

void PayslipOptionsWindow::optionClick()
{
    // With e-mail on, every payslip goes on a sheet of its own, and an
    // employee with an address cannot be left out.
    if (!m_email->isChecked())
        return;
    m_water->setChecked(true);
    m_onePerPage->setChecked(true);
    m_excludeIfEmail->setChecked(false);
}

void PayslipOptionsWindow::signatureClick(bool checked)
{
    if (checked)
        m_onePerPage->setChecked(true);
}

void PayslipOptionsWindow::chkoneperpageToggled(bool checked)
{
    if (!checked && m_email->isChecked())
        m_onePerPage->setChecked(true);
}

void PayslipOptionsWindow::memNoteChange()
{
    const QString text = m_note->toPlainText();
    if (text.size() <= kMaxCommentLength)
        return;
    QSignalBlocker block(m_note);
    m_note->setPlainText(text.left(kMaxCommentLength));
    QTextCursor cursor = m_note->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_note->setTextCursor(cursor);
}

bool PayslipOptionsWindow::checkEmployeeBox(QLineEdit* box)
{
    if (wholeNumber(box->text()))
        return true;
    m_checking = true;
    prompter().error(QStringLiteral("Invalid Employee Number format !"));
    m_checking = false;
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

void PayslipOptionsWindow::fixMinLines()
{
    if (!wholeNumber(m_minLines->text()))
        m_minLines->setText(QString::number(kDefaultMinLines));
}

bool PayslipOptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window (a message box, a menu) is not leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_minLines)
                fixMinLines();
            else if ((watched == m_empFrom || watched == m_empTo) && !m_allEmp->isChecked())
                checkEmployeeBox(static_cast<QLineEdit*>(watched));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PayslipOptionsWindow::accept()
{
    fixMinLines();
    if (!m_allEmp->isChecked() && (!checkEmployeeBox(m_empFrom) || !checkEmployeeBox(m_empTo)))
        return;
    if (auto* payDate = qobject_cast<DateBox*>(m_payDate); payDate && !payDate->isReadOnly() && !payDate->check())
        return;
    QDialog::accept();
}

PayslipOptions PayslipOptionsWindow::options() const
{
    PayslipOptions o;
    o.allEmployees = m_allEmp->isChecked();
    o.empFrom = wholeNumber(m_empFrom->text()).value_or(0);
    o.empTo = wholeNumber(m_empTo->text()).value_or(0);
    o.payDate = DateBox::parse(m_payDate->text()).value_or(QDate());
    o.onePerPage = m_onePerPage->isChecked();
    o.watermark = m_water->isChecked();
    o.sendEmail = m_email->isChecked();
    o.printZeroPay = m_zeroPay->isChecked();
    o.showSickLeave = m_sick->isChecked();
    o.showSpecialLeave = m_special->isChecked();
    o.leaveWholeYear = m_wholeYear->isChecked();
    o.disableBold = m_bold->isChecked();
    o.printAddress = m_address->isChecked();
    o.excludeIfEmail = m_excludeIfEmail->isChecked();
    for (int i = 0; i < 4; ++i)
        o.signatures[std::size_t(i)] = m_sign[i]->isChecked();
    const QString note = m_note->toPlainText();
    o.comment = note.isEmpty() ? QStringList() : note.split(u'\n');
    o.ignoreFontRatio = m_fontRatio->isChecked();
    o.minLines = wholeNumber(m_minLines->text()).value_or(kDefaultMinLines);
    return o;
}

}  // namespace lark::reports::payslip
