#include "records/forms/CompanyWindow.h"

#include "core/BankAccount.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lark::records {

namespace {
struct EditSpec {
    const char* name;
    const char* caption;
    int length;
};
}  // namespace

CompanyWindow::CompanyWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_repo(db)
{
    setObjectName(QStringLiteral("frmCmp"));
    setWindowTitle(QStringLiteral("Company Details"));
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    auto group = [&](const QString& title, std::initializer_list<EditSpec> specs) {
        auto* g = new QGroupBox(title, this);
        auto* f = new QFormLayout(g);
        f->setLabelAlignment(Qt::AlignRight);
        for (const EditSpec& s : specs) {
            auto* e = new QLineEdit(g);
            e->setObjectName(QLatin1String(s.name));
            e->setMaxLength(s.length);
            f->addRow(QLatin1String(s.caption), e);
            m_edits[QLatin1String(s.name)] = e;
        }
        return g;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(group(QStringLiteral("Company"), {{"edtCmpName", "Company Name", 50},
                                                      {"edtAddress", "Address", 50},
                                                      {"edtStreet", "Street", 40},
                                                      {"edtLocation", "Location", 35},
                                                      {"edtPostcode", "Postcode", 10},
                                                      {"edtTel", "Telephone(s)", 50},
                                                      {"edtFax", "Fax(es)", 30},
                                                      {"edtEmail", "E-Mail", 50}}));
    auto* right = new QVBoxLayout;
    right->addWidget(group(QStringLiteral("Registration"),
                           {{"edtTaxNo", "Tax No.", 20}, {"edtPENo", "PE No.", 20}, {"edtVATNO", "VAT No.", 25}}));
    right->addWidget(group(QStringLiteral("Principal"), {{"edtPrincipleNam", "Principal's Name", 60},
                                                         {"edtPrinciplePos", "Principal's Position", 30},
                                                         {"edtPrincipleID", "Principal's ID", 15}}));
    right->addWidget(group(QStringLiteral("Bank"), {{"edtBankName", "Bank Name", 25},
                                                    {"edtBankBranch", "Bank Branch", 25},
                                                    {"edtBankAc", "Bank A/C No.", 25}}));
    // The account salaries are paid from by credit transfer (the SEPA file).
    right->addWidget(group(QStringLiteral("Credit Transfers"), {{"edtDebtorName", "Account Holder", 70},
                                                                {"edtDebtorIBAN", "IBAN", 34 + 8},
                                                                {"edtDebtorBIC", "BIC", 11 + 2}}));
    QLineEdit* iban = m_edits.at(QStringLiteral("edtDebtorIBAN"));
    connect(iban, &QLineEdit::editingFinished, this, [iban] {
        const QString shown = bank::grouped(iban->text());
        if (shown != iban->text())
            iban->setText(shown);
    });
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* glac = new QLineEdit(this);  // "CIR Nominal Legder A/c": kept, not shown
    glac->setObjectName(QStringLiteral("edtGlac"));
    glac->setMaxLength(25);
    glac->setVisible(false);
    m_edits[QStringLiteral("edtGlac")] = glac;

    auto* euro = new QGroupBox(QStringLiteral(" Euro State "), this);
    euro->setObjectName(QStringLiteral("rgEurState"));
    auto* er = new QHBoxLayout(euro);
    const char* captions[3] = {"Pre-Euro Dual Display", "Post-Euro Dual Display", "Euro Only"};
    for (int i = 0; i < 3; ++i) {
        m_eur[i] = new QRadioButton(QLatin1String(captions[i]), euro);
        m_eur[i]->setObjectName(QStringLiteral("rbEurState%1").arg(i));
        er->addWidget(m_eur[i]);
        connect(m_eur[i], &QRadioButton::clicked, this, [this, i] { eurStateClicked(i); });
    }
    left->addWidget(euro);
    left->addStretch();
    right->addStretch();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    outer->addLayout(buttonRow({}, {ok, cancel}));
    // Both buttons close; closing asks about pending changes.
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });

    try {
        load();
    } catch (const Error& e) {
        showError(e);
    }
    resize(760, 420);
}

void CompanyWindow::load()
{
    m_stored = m_repo.load();
    const CompanyRecord& r = m_stored;
    const std::pair<const char*, QString> values[] = {
        {"edtCmpName", r.cmpName},       {"edtAddress", r.address},         {"edtStreet", r.street},
        {"edtLocation", r.location},     {"edtPostcode", r.postcode},       {"edtTel", r.tel},
        {"edtFax", r.fax},               {"edtEmail", r.email},             {"edtTaxNo", r.taxNo},
        {"edtPENo", r.peNo},             {"edtVATNO", r.vatNo},             {"edtPrincipleNam", r.principleNam},
        {"edtPrinciplePos", r.principlePos}, {"edtPrincipleID", r.principleID}, {"edtBankName", r.bankName},
        {"edtBankBranch", r.bankBranch}, {"edtBankAc", r.bankAc},           {"edtGlac", r.glac},
        {"edtDebtorName", r.debtorName}, {"edtDebtorIBAN", bank::grouped(r.debtorIban)},
        {"edtDebtorBIC", r.debtorBic}};
    for (const auto& [name, value] : values)
        m_edits[QLatin1String(name)]->setText(value);
    m_shownState = r.eurState >= 0 && r.eurState <= 2 ? r.eurState : 0;
    m_eur[m_shownState]->setChecked(true);
}

CompanyRecord CompanyWindow::formRecord() const
{
    CompanyRecord r = m_stored;
    auto t = [&](const char* n) { return m_edits.at(QLatin1String(n))->text().trimmed(); };
    r.cmpName = t("edtCmpName");
    r.address = t("edtAddress");
    r.street = t("edtStreet");
    r.location = t("edtLocation");
    r.postcode = t("edtPostcode");
    r.tel = t("edtTel");
    r.fax = t("edtFax");
    r.email = t("edtEmail");
    r.taxNo = t("edtTaxNo");
    r.peNo = t("edtPENo");
    r.vatNo = t("edtVATNO");
    r.principleNam = t("edtPrincipleNam");
    r.principlePos = t("edtPrinciplePos");
    r.principleID = t("edtPrincipleID");
    r.bankName = t("edtBankName");
    r.bankBranch = t("edtBankBranch");
    r.bankAc = t("edtBankAc");
    r.glac = t("edtGlac");
    r.debtorName = t("edtDebtorName");
    r.debtorIban = bank::compact(t("edtDebtorIBAN"));
    r.debtorBic = bank::compact(t("edtDebtorBIC"));
    r.eurState = m_shownState;
    return r;
}

bool CompanyWindow::hasChanges() const { return !(formRecord() == m_stored); }

void CompanyWindow::eurStateClicked(int state)
{
    if (state == m_shownState)
        return;
    // The state only changes the symbols: say so, and name the conversion.
    if (!prompter().confirm(euroStateChangeWarning(m_shownState, state), MessageKind::Warning)) {
        m_eur[m_shownState]->setChecked(true);
        return;
    }
    m_shownState = state;
}

bool CompanyWindow::post()
{
    try {
        m_repo.save(formRecord());
        m_stored = m_repo.load();
        return true;
    } catch (const Error& e) {
        showError(e);
    }
    return false;
}

void CompanyWindow::done(int r)
{
    // Every way out of the window (buttons, Escape, the close box) asks
    // about pending changes once.
    if (!m_asked && hasChanges()) {
        if (prompter().confirm(QStringLiteral("Save Changes ?"), MessageKind::Warning)) {
            if (!post())
                return;  // keep the window and what was typed
        }
    }
    m_asked = true;
    QDialog::done(r);
    m_asked = false;
}

void CompanyWindow::closeEvent(QCloseEvent* e)
{
    e->ignore();
    done(QDialog::Accepted);
}

}  // namespace lark::records
