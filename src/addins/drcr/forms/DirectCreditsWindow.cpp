#include "addins/drcr/forms/DirectCreditsWindow.h"

#include "addins/drcr/BankFile.h"
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/CreditReport.h"
#include "core/IniFile.h"
#include "core/OutputFile.h"
#include "payroll/PayrollCalendar.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "reports/forms/ReportPreview.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace lark::drcr {

namespace {

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

void preview(reports::PageModel model, QWidget* parent) { reports::previewModally(std::move(model), parent); }

void results(const QStringList& lines, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("frmResults"));
    d.setWindowTitle(QStringLiteral("LARK Direct Credits Results"));
    auto* layout = new QVBoxLayout(&d);
    auto* text = new QPlainTextEdit(lines.join(u'\n'), &d);
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    layout->addWidget(buttons);
    d.resize(520, 360);
    d.exec();
}

}  // namespace

DirectCreditsWindow::DirectCreditsWindow(db::Database& db, QString settingsPath, SecretStore& secrets, QWidget* parent)
    : QDialog(parent), m_db(db), m_settingsPath(std::move(settingsPath)), m_secrets(secrets)
{
    setObjectName(QStringLiteral("Tfrmdrcrdialog"));
    setWindowTitle(QStringLiteral("LARK Direct Credits (v4.1.7)"));
    showResults = [this](const QStringList& lines) { results(lines, this); };
    showReport = [this](reports::PageModel m) { preview(std::move(m), this); };

    // Wide enough for the whole title in the window's frame.
    setMinimumWidth(560);
    auto* form = new QFormLayout(this);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (const int y : payroll::offeredYears(m_db))
        m_year->addItem(QString::number(y));
    m_year->setCurrentText(QString::number(QDate::currentDate().year()));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("cbFrequency"));
    m_frequency->addItems(payroll::frequencyNames());
    m_run = new QComboBox(this);
    m_run->setObjectName(QStringLiteral("cbRunNo"));
    m_payDate = new DateBox(QStringLiteral("edtPayDate"), this);
    m_payDate->setDate(QDate::currentDate());
    m_payDate->setCaption(QStringLiteral("Payment Date"));
    m_payDate->setFixedWidth(120);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cbBankFormat"));
    for (const BankFile* f : bankFiles())
        m_format->addItem(f->name(), f->code());
    m_format->setCurrentIndex(-1);
    m_pain = new QComboBox(this);
    m_pain->setObjectName(QStringLiteral("cbPain"));
    m_pain->addItem(QStringLiteral("pain.001.001.03"), QStringLiteral("03"));
    m_pain->addItem(QStringLiteral("pain.001.001.09"), QStringLiteral("09"));
    m_pain->setEnabled(false);
    m_bankCode = lineEdit("edtBankCode", this);
    m_account = lineEdit("edtAcNo", this);
    m_subId = lineEdit("edtSubID", this);
    m_folder = lineEdit("edtDestination", this);
    m_password = lineEdit("edtPassword", this);
    m_password->setEchoMode(QLineEdit::Password);
    m_text = lineEdit("edtTransText", this);
    form->addRow(QStringLiteral("Year"), m_year);
    form->addRow(QStringLiteral("Frequency"), m_frequency);
    form->addRow(QStringLiteral("Run No"), m_run);
    form->addRow(QStringLiteral("Payment Date"), m_payDate);
    form->addRow(QStringLiteral("Bank Format"), m_format);
    form->addRow(QStringLiteral("SEPA Version"), m_pain);
    form->addRow(QStringLiteral("Bank Code"), m_bankCode);
    form->addRow(QStringLiteral("Account No."), m_account);
    form->addRow(QStringLiteral("Subscription ID"), m_subId);
    form->addRow(QStringLiteral("Destination"), m_folder);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Transaction Text"), m_text);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    form->addRow(buttons);

    // The settings file's stand-in values ("00", sixteen zeros, "XXX000")
    // are not the employer's: the boxes start empty, saying what goes in
    // them, and so does the password until one is kept.
    const CreditSettings s = CreditSettings::load(m_settingsPath);
    const CreditSettings standIn;
    const auto own = [](const QString& value, const QString& standInValue) {
        return value == standInValue ? QString() : value;
    };
    m_bankCode->setText(own(s.bankCode, standIn.bankCode));
    m_bankCode->setPlaceholderText(QStringLiteral("the bank's 2-digit code"));
    m_account->setText(own(s.account, standIn.account));
    m_account->setPlaceholderText(QStringLiteral("the employer's 16-digit account"));
    m_subId->setText(own(s.subscriptionId, standIn.subscriptionId));
    m_subId->setPlaceholderText(QStringLiteral("as the bank gave it"));
    m_folder->setText(s.folder.isEmpty() ? QDir::homePath() : s.folder);
    m_keptPassword = keptArchivePassword(m_secrets);
    m_password->setText(m_keptPassword);
    m_password->setPlaceholderText(QStringLiteral("the bank file archive's password"));
    // What the clerk changes by hand, so that Escape does not throw it away
    // unasked.
    for (QLineEdit* e : {m_bankCode, m_account, m_subId, m_folder, m_password, m_text})
        connect(e, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    for (QComboBox* c : {m_year, m_frequency, m_run, m_format, m_pain})
        connect(c, &QComboBox::activated, this, [this] { m_edited = true; });

    connect(m_format, &QComboBox::currentIndexChanged, this, [this] {
        const bool sepa = chosenFormat() && chosenFormat()->code() == u"sepa";
        m_pain->setEnabled(sepa);
        // A SEPA file needs none of the fixed-width files' values.
        for (QLineEdit* e : {m_bankCode, m_account, m_subId, m_password})
            e->setEnabled(!sepa);
        updateOk();
    });
    connect(m_year, &QComboBox::currentIndexChanged, this, &DirectCreditsWindow::loadRuns);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &DirectCreditsWindow::loadRuns);
    connect(m_run, &QComboBox::currentIndexChanged, this, [this] {
        if (m_run->currentIndex() >= 0) {
            m_text->setText(defaultTransactionText(payroll::kFrequencies[std::size_t(m_frequency->currentIndex())],
                                                   m_year->currentText().toInt(), m_run->currentText().toInt()));
        }
        updateOk();
    });
    for (QLineEdit* e : {m_bankCode, m_account, m_subId, m_password}) {
        connect(e, &QLineEdit::textChanged, this, &DirectCreditsWindow::updateOk);
        connect(e, &QLineEdit::editingFinished, this, &DirectCreditsWindow::saveSettings);
    }
    connect(m_folder, &QLineEdit::editingFinished, this, &DirectCreditsWindow::saveSettings);
    connect(m_ok, &QPushButton::clicked, this, &DirectCreditsWindow::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    loadRuns();
}

void DirectCreditsWindow::loadRuns()
{
    m_run->clear();
    const payroll::Frequency f = payroll::kFrequencies[std::size_t(std::max(0, m_frequency->currentIndex()))];
    for (const int r : processedRuns(m_db, f, m_year->currentText().toInt()))
        m_run->addItem(QString::number(r));
    m_run->setCurrentIndex(-1);
    updateOk();
}

const BankFile* DirectCreditsWindow::chosenFormat() const
{
    return m_format->currentIndex() < 0 ? nullptr : bankFileFor(m_format->currentData().toString());
}

void DirectCreditsWindow::updateOk()
{
    const bool sepa = chosenFormat() && chosenFormat()->code() == u"sepa";
    m_ok->setEnabled(m_run->currentIndex() >= 0
                     && (sepa || (m_bankCode->text().size() == 2 && m_account->text().size() == 16
                                  && !m_subId->text().isEmpty() && !m_password->text().isEmpty())));
}

void DirectCreditsWindow::saveSettings()
{
    CreditSettings s;
    s.bankCode = m_bankCode->text();
    s.account = m_account->text();
    s.subscriptionId = m_subId->text();
    s.folder = m_folder->text();
    s.transactionText = CreditSettings::load(m_settingsPath).transactionText;
    QString error;
    if (!s.save(m_settingsPath, &error))
        prompter().error(error);
    if (m_password->text() != m_keptPassword && !m_password->text().isEmpty()) {
        if (setArchivePassword(m_secrets, m_password->text(), &error))
            m_keptPassword = m_password->text();
        else
            prompter().error(error);
    }
}

void DirectCreditsWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_edited &&
        !prompter().confirm(QStringLiteral("Close Direct Credits without making the bank files ?"))) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void DirectCreditsWindow::done(int result)
{
    saveSettings();
    QDialog::done(result);
}

void DirectCreditsWindow::ok()
{
    const BankFile* format = chosenFormat();
    if (!format) {
        prompter().warning(kChooseBank);
        return;
    }
    QString folder = m_folder->text();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!QDir(folder).exists()) {
        if (!prompter().confirm(QStringLiteral("Folder ") + folder + QStringLiteral(" does not exist !\r")
                                + QStringLiteral("Do you want to create it ?")))
            return;
        if (!QDir().mkpath(folder)) {
            prompter().error(QStringLiteral("Cannot create the folder %1.").arg(folder));
            return;
        }
    }
    if (!m_payDate->checkFilled())
        return;
    CreditJob job;
    job.frq = payroll::kFrequencies[std::size_t(m_frequency->currentIndex())];
    job.year = m_year->currentText().toInt();
    job.runNo = m_run->currentText().toInt();
    job.payDate = m_payDate->date();
    job.pain = painFromCode(m_pain->currentData().toString()).value_or(PainVersion::V03);
    job.created = QDateTime::currentDateTime();
    job.archivePassword = m_password->text();
    job.employer = {m_bankCode->text(), m_account->text(), m_subId->text(), {}, m_text->text(), {}, {}, {}};
    readCompany(m_db, job.employer);
    CreditBatch batch;
    try {
        batch = format->build(job, loadPayees(m_db, job.frq, job.year, job.runNo));
    } catch (const std::invalid_argument& e) {
        prompter().error(QString::fromStdString(e.what()));
        return;
    }
    showResults(batch.resultLines());
    if (!batch.errors.isEmpty()) {
        prompter().error(kSomeErrors);
        return;
    }
    if (batch.count == 0) {
        prompter().warning(kNothingProcessed);
        return;
    }
    FileJob files = format->files(batch, job, folder);
    if (const QString refused = files.refusal(); !refused.isEmpty()) {
        prompter().error(refused);
        return;
    }
    for (const QString& existing : files.existing())
        if (!prompter().confirm(OutputFile::replaceQuestion(existing)))
            return;
    QString error;
    if (!files.commit(&error)) {
        prompter().error(error);
        return;
    }
    const IniFile ini(m_settingsPath);
    std::map<QString, QString> names;
    for (const QString& code : ini.keys(QStringLiteral("banks")))
        names[code] = ini.readString(QStringLiteral("banks"), code);
    const std::vector<ReportLine> lines = loadReportLines(m_db, job.frq, job.year, job.runNo);
    showReport(buildCreditReport(lines, job.employer.companyName, bankSummary(lines, names),
                                 QDateTime::currentDateTime()));
}

}  // namespace lark::drcr
