#include "payroll/forms/YearInitWizard.h"

#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RateTables.h"
#include "payroll/forms/FormSupport.h"
#include "payroll/forms/YearInitWindow.h"
#include "payroll/forms/TaxBandsWindow.h"
#include "payroll/forms/NiRatesWindow.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

constexpr std::array<WizardStep, 5> kSteps{WizardStep::Periods, WizardStep::NiRates, WizardStep::SingleBands,
                                           WizardStep::MarriedBands, WizardStep::OtherBands};

}  // namespace

YearInitWizard::YearInitWizard(db::Database& db, const QString& companyCode, QWidget* parent)
    : QDialog(parent), m_db(&db), m_record(companyCode), m_year(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("frmInitYearWizard"));
    setWindowTitle(QStringLiteral("LARK - Begining of Year Wizard"));

    m_yearLabel = new QLabel(this);
    m_yearLabel->setObjectName(QStringLiteral("lblYear"));
    QFont big = m_yearLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    m_yearLabel->setFont(big);

    const QString captions[5] = {QStringLiteral("1. Initialize Payroll Periods"), QStringLiteral("2. Update N.I. Rates"),
                                 QStringLiteral("3. Update Single Tax Bands"),
                                 QStringLiteral("4. Update Married Tax Bands"),
                                 QStringLiteral("5. Update Other Tax Computations")};
    auto* grid = new QGridLayout;
    QFont markFont = font();
    markFont.setBold(true);
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "btnStep" + QByteArray::number(i + 1);
        m_steps[size_t(i)] = namedButton(this, name.constData(), captions[i]);
        m_steps[size_t(i)]->setMinimumWidth(260);
        m_steps[size_t(i)]->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
        m_marks[size_t(i)] = new QLabel(this);
        m_marks[size_t(i)]->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        m_marks[size_t(i)]->setFont(markFont);
        m_marks[size_t(i)]->setMinimumWidth(60);
        grid->addWidget(m_steps[size_t(i)], i, 0);
        grid->addWidget(m_marks[size_t(i)], i, 1);
        connect(m_steps[size_t(i)], &QPushButton::clicked, this, [this, i] { runStep(i + 1); });
    }
    grid->setColumnStretch(2, 1);

    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* note = new QLabel(QStringLiteral("Work through the steps in order. Each step opens its window; when it "
                                           "closes, confirm whether the step was successful."),
                            this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_yearLabel);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow({}, {close}));
    setMinimumSize(440, 300);
    redraw();
}

void YearInitWizard::setCompany(db::Database& db, const QString& companyCode)
{
    m_db = &db;
    m_record = YearWizardRecord(companyCode);
    redraw();
}

void YearInitWizard::setYear(int year)
{
    m_year = year;
    redraw();
}

bool YearInitWizard::stepDone(WizardStep s) const { return m_record.isDone(m_year, s); }

void YearInitWizard::redraw()
{
    m_yearLabel->setText(QStringLiteral("Starting Year ") + QString::number(m_year));
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const bool done = stepDone(kSteps[i]);
        m_marks[i]->setText(done ? QStringLiteral("Done") : QStringLiteral("X"));
        m_marks[i]->setStyleSheet(done ? QStringLiteral("color: #008000;") : QStringLiteral("color: #c00000;"));
    }
}

void YearInitWizard::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    redraw();
    QTimer::singleShot(0, this, &YearInitWizard::offerPeriodsDone);
}

void YearInitWizard::offerPeriodsDone()
{
    if (stepDone(WizardStep::Periods))
        return;
    bool exists = false;
    try {
        exists = PayrunRepository(*m_db).yearHasRuns(m_year);
    } catch (const Error& e) {
        showError(e, windowTitle());
        return;
    }
    if (exists &&
        prompter().ask(MessageKind::Warning,
                       QStringLiteral("LARK detected that the Payroll Periods have already been initialized! \r\rDo "
                                      "you confirm ?"),
                       Buttons::YesNo, windowTitle()) == Answer::Yes)
        record(WizardStep::Periods, true);
}

void YearInitWizard::record(WizardStep s, bool done)
{
    QString error;
    if (!m_record.setDone(m_year, s, done, &error))
        prompter().error(error, windowTitle());
    redraw();
}

void YearInitWizard::runStep(int step)
{
    if (step < 1 || step > int(kSteps.size()))
        return;
    const WizardStep s = kSteps[size_t(step - 1)];
    if (stepDone(s) && prompter().ask(MessageKind::Warning, QStringLiteral("Process already executed. Are you Sure ?"),
                                      Buttons::YesNo, windowTitle()) != Answer::Yes)
        return;
    switch (s) {
    case WizardStep::Periods: {
        YearInitWindow w(*m_db, this);
        w.setYear(m_year);
        w.exec();
        break;
    }
    case WizardStep::NiRates: {
        // No set of the year installed: the latest may be carried forward,
        // on purpose, instead.
        if (!hasInstalledSet(niDefaultsFileName(false)) &&
            askCarryForward(*m_db, RateKind::Ni, QStringLiteral("N.I. rates"), m_year, windowTitle()))
            break;
        NiRatesWindow w(*m_db, this, true);
        w.setDefaultsYear(m_year);
        w.exec();
        break;
    }
    case WizardStep::SingleBands:
    case WizardStep::MarriedBands: {
        if (!hasInstalledSet(taxDefaultsFileName(QString::fromLatin1(s == WizardStep::SingleBands ? kSingle : kMarried))) &&
            askCarryForward(*m_db, RateKind::Tax, QStringLiteral("tax bands"), m_year, windowTitle()))
            break;
        TaxBandsWindow w(*m_db, QString::fromLatin1(s == WizardStep::SingleBands ? kSingle : kMarried), this, true);
        w.setDefaultsYear(m_year);
        w.exec();
        break;
    }
    case WizardStep::OtherBands:
        loadOtherComputations();
        break;
    }
    const bool ok = prompter().ask(MessageKind::Warning,
                                   QStringLiteral("Please confirm that the process was successful. \r\rDo you confirm ?"),
                                   Buttons::YesNo, windowTitle()) == Answer::Yes;
    record(s, ok);
}

bool YearInitWizard::hasInstalledSet(const QString& fileName) const
{
    return !locateDefaultsFile(fileName, m_year).isEmpty();
}

void YearInitWizard::loadOtherComputations()
{
    QStringList names;
    for (const QString& n : installedTaxComputations(m_year))
        if (n.compare(QLatin1String(kSingle), Qt::CaseInsensitive) != 0 &&
            n.compare(QLatin1String(kMarried), Qt::CaseInsensitive) != 0)
            names << n;
    if (names.isEmpty()) {
        prompter().information(
            QStringLiteral("No other tax computations are installed for %1.\r\rEnter their bands in the Tax Bands "
                           "window (\"Computation\") if the year has any.")
                .arg(m_year),
            windowTitle());
        return;
    }
    QStringList loaded;
    TaxBandRepository repo(*m_db);
    for (const QString& name : names) {
        const QString path = locateDefaultsFile(taxDefaultsFileName(name), m_year);
        try {
            const DefaultsFile content = readDefaultsFile(path);
            const auto* tax = std::get_if<TaxDefaults>(&content);
            if (!tax)
                throw db::DbError(path + QStringLiteral(": ") + QString::fromLatin1(kInvalidFileFormat));
            if (repo.exists(tax->bandType, tax->eDate) &&
                prompter().ask(MessageKind::Confirmation, name + QStringLiteral(": ") + taxOverwriteQuestion(tax->eDate),
                               Buttons::YesNo, windowTitle()) != Answer::Yes)
                continue;
            loaded << loadDefaultsFile(*m_db, path, content);
        } catch (const Error& e) {
            prompter().error(QStringLiteral("Error Loading Defaults !\r\r") + e.message(), windowTitle());
        }
    }
    if (!loaded.isEmpty())
        prompter().information(QString::fromLatin1(kDefaultsLoaded) + QStringLiteral("\r\r") + loaded.join(u'\r'),
                               windowTitle());
}

}  // namespace lark::payroll
