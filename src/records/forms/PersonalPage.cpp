#include "records/forms/PersonalPage.h"

#include "core/BankAccount.h"
#include "core/Prompter.h"
#include "records/Validators.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lark::records {

namespace {

struct TextSpec {
    const char* column;
    const char* caption;
    int length;
};
const TextSpec kIdentity[] = {{"IDno", "ID Card No.", 20}, {"NINo", "N.I No.", 25}, {"WorkBookNo", "Work Book No.", 35}};
const TextSpec kSpouse[] = {{"HName", "Spouse Name", 40}, {"MSurname", "Maiden Surname", 40}, {"HID", "Spouse ID", 20}};
const TextSpec kAddress[] = {{"address", "Address", 45},  {"street", "Street", 40},     {"Locality", "Locality", 30},
                             {"Country", "Country", 30},  {"PostCode", "PostCode", 10}};
const TextSpec kContact[] = {{"Tel", "Tel(s)", 30}, {"Mobile", "Mobile", 20}, {"Email", "E-Mail", 60}};
// The account box holds an IBAN shown in groups of four: 34 characters and
// the 8 spaces between the groups.
const TextSpec kBank[] = {{"Bank", "Bank Code", 25},
                          {"BankAcName", "Bank Account Name", 40},
                          {"BankAcNo", "Bank Account No.", 34 + 8},
                          {"BIC", "BIC", 11 + 2}};

}  // namespace

PersonalPage::PersonalPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsPersonal"))
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    auto section = [this](const QString& title, const auto& specs) {
        auto* g = groupBox(title, this);
        auto* f = formOf(g);
        for (const TextSpec& s : specs) {
            f->addRow(QLatin1String(s.caption), m_fields.text(QLatin1String(s.column), s.length, g));
            if (QLatin1String(s.column) == u"IDno")
                f->addRow(QStringLiteral("Date Of Birth"), m_fields.date(QStringLiteral("DOB"), g));
        }
        return std::pair{g, f};
    };
    auto [identity, fi] = section(QStringLiteral("Identity"), kIdentity);
    m_sex = listBox(m_model, QStringLiteral("cmbSex"), {QString(), QStringLiteral("Male"), QStringLiteral("Female")}, identity);
    m_status = listBox(m_model, QStringLiteral("cmbStatus"),
                       {QString(), QStringLiteral("Single"), QStringLiteral("Married"), QStringLiteral("Divorced"),
                        QStringLiteral("Separated")},
                       identity);
    fi->addRow(QStringLiteral("Gender"), m_sex);
    fi->addRow(QStringLiteral("Civil Status"), m_status);
    grid->addWidget(identity, 0, 0);
    grid->addWidget(section(QStringLiteral("Spouse"), kSpouse).first, 1, 0);
    grid->addWidget(section(QStringLiteral("Address"), kAddress).first, 0, 1);
    grid->addWidget(section(QStringLiteral("Contact"), kContact).first, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The card number is kept in capitals as it is typed.
    QLineEdit* id = idCardBox();
    connect(id, &QLineEdit::textEdited, this, [id](const QString& t) {
        if (t != t.toUpper()) {
            const int at = id->cursorPosition();
            id->setText(t.toUpper());
            id->setCursorPosition(at);
        }
    });
    connect(id, &QLineEdit::editingFinished, this, &PersonalPage::idCardLeft);
    connect(m_fields.dateBox(QStringLiteral("DOB")), &QLineEdit::editingFinished, this, &PersonalPage::checkBirthDate);
    connect(m_fields.textBox(QStringLiteral("NINo")), &QLineEdit::editingFinished, this, &PersonalPage::niNumberLeft);
}

void PersonalPage::showRecord(const EmployeeRecord& r)
{
    m_fields.show(r);
    setComboText(m_sex, r.sex);
    setComboText(m_status, r.status);
}

bool PersonalPage::readRecord(EmployeeRecord& r, FieldProblem& problem) const
{
    if (!m_fields.read(r, problem))
        return false;
    r.sex = m_sex->currentText();
    r.status = m_status->currentText();
    return true;
}

void PersonalPage::applyMode()
{
    m_fields.applyMode();
    setEditable(m_sex, !m_model.viewing());
    setEditable(m_status, !m_model.viewing());
}

void PersonalPage::checkBirthDate()
{
    const QDate dob = m_fields.dateBox(QStringLiteral("DOB"))->date();
    if (dob.isValid() && birthYearMismatch(idCardBox()->text(), dob))
        prompter().warning(QStringLiteral("Warning! Date of Birth does not match ID Card !"));
}

DirectCreditsPage::DirectCreditsPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsDirectCredits"))
{
    auto* box = new QVBoxLayout(this);
    auto* g = groupBox(QStringLiteral("Direct Credits"), this);
    auto* f = formOf(g);
    for (const TextSpec& s : kBank) {
        QLineEdit* e = m_fields.text(QLatin1String(s.column), s.length, g);
        e->setMaximumWidth(320);
        f->addRow(QLatin1String(s.caption), e);
    }
    auto* note = new QLabel(QStringLiteral("Bank Account No.: the IBAN (shown in groups of four), or the bank's own "
                                           "account number of digits for the Bank Of Valletta, APS and HSBC files."),
                            g);
    note->setWordWrap(true);
    f->addRow(note);
    // Leaving the account box shows an IBAN in its groups of four.
    QLineEdit* account = m_fields.textBox(QStringLiteral("BankAcNo"));
    connect(account, &QLineEdit::editingFinished, this, [account] {
        const QString shown = bank::grouped(account->text());
        if (shown != account->text())
            account->setText(shown);
    });
    box->addWidget(g);
    box->addStretch();
}

void DirectCreditsPage::showRecord(const EmployeeRecord& r)
{
    EmployeePage::showRecord(r);
    m_fields.textBox(QStringLiteral("BankAcNo"))->setText(bank::grouped(r.bankAcNo));
}

bool DirectCreditsPage::readRecord(EmployeeRecord& r, FieldProblem& problem) const
{
    if (!EmployeePage::readRecord(r, problem))
        return false;
    if (m_model.rights().directCreditRestricted)
        return true;
    if (QString p = bank::accountProblem(QStringLiteral("Bank Account No."), r.bankAcNo); !p.isEmpty()) {
        problem = {m_fields.textBox(QStringLiteral("BankAcNo")), p};
        return false;
    }
    if (QString p = bank::bicProblem(QStringLiteral("BIC"), r.bic); !p.isEmpty()) {
        problem = {m_fields.textBox(QStringLiteral("BIC")), p};
        return false;
    }
    return true;
}

}  // namespace lark::records
