#include "payroll/forms/YearInitWindow.h"

#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "payroll/forms/FormSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace lark::payroll {
namespace {

class PrompterDialogue : public YearInitDialogue {
public:
    explicit PrompterDialogue(QString caption) : m_caption(std::move(caption)) {}
    bool confirm(const QString& q) override
    {
        return prompter().ask(MessageKind::Warning, q, Buttons::YesNo, m_caption) == Answer::Yes;
    }
    void error(const QString& t) override { prompter().error(t, m_caption); }
    void information(const QString& t) override { prompter().information(t, m_caption); }

private:
    QString m_caption;
};

QDate firstMonday(int year)
{
    QDate d(year, 1, 1);
    while (d.dayOfWeek() != Qt::Monday)
        d = d.addDays(1);
    return d;
}

DateBox* dateEdit(QWidget* parent, const char* name)
{
    auto* e = new DateBox(QString::fromLatin1(name), parent);
    e->setFixedWidth(120);
    return e;
}

QComboBox* weekStartList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("Sunday"), QStringLiteral("Monday")});
    c->setCurrentIndex(0);
    return c;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

}  // namespace

YearInitWindow::YearInitWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmInitYear"));
    setWindowTitle(QStringLiteral("Initialise a Payroll Year"));

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    // Any year can be initialised, a past one included: not only the
    // company's.
    for (const int y : payrollYears())
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(m_year->findData(QDate::currentDate().year()));
    m_monthly = checkBox(this, "chkMonthly", QStringLiteral("Monthly"));
    m_fortnightly = checkBox(this, "chkFortnightly", QStringLiteral("Fortnightly"));
    m_weekly = checkBox(this, "chkWeekly", QStringLiteral("Weekly"));
    m_fourWeekly = checkBox(this, "chk4Weekly", QStringLiteral("4-Weekly"));
    m_fMonday = dateEdit(this, "edtFortnightlyMonday");
    m_fStart = weekStartList(this, "cmbFortnightlyStart");
    m_wMonday = dateEdit(this, "edtWeeklyMonday");
    m_wStart = weekStartList(this, "cmbWeeklyStart");
    m_kStart = dateEdit(this, "edt4WeeklyMonday");
    m_kWeekStart = weekStartList(this, "cmb4WeeklyStart");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Year to Initialise"), this));
    top->addWidget(m_year);
    top->addStretch();

    auto* freqBox = new QGroupBox(QStringLiteral("Frequencies"), this);
    auto* freqs = new QHBoxLayout(freqBox);
    for (QCheckBox* c : {m_monthly, m_fortnightly, m_weekly, m_fourWeekly})
        freqs->addWidget(c);

    auto* dates = new QGridLayout;
    int row = 0;
    const struct {
        const char* caption;
        DateBox* date;
        QComboBox* start;
    } rows[] = {{"1st Monday for Fortnightly Pay", m_fMonday, m_fStart},
                {"1st Monday for Weekly Pay", m_wMonday, m_wStart},
                {"1st Monday for 4-Weekly Pay", m_kStart, m_kWeekStart}};
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.caption), this);
        label->setBuddy(r.date);
        dates->addWidget(label, row, 0);
        dates->addWidget(r.date, row, 1);
        dates->addWidget(new QLabel(QStringLiteral("Start Week on"), this), row, 2);
        dates->addWidget(r.start, row, 3);
        ++row;
    }
    dates->setColumnStretch(4, 1);

    auto* ok = namedButton(this, "btnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &YearInitWindow::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(freqBox);
    layout->addLayout(dates);
    layout->addStretch();
    layout->addLayout(buttonRow({}, {ok, cancel}));

    connect(m_year, &QComboBox::currentIndexChanged, this, &YearInitWindow::yearChanged);
    yearChanged();
}

void YearInitWindow::setYear(int year)
{
    if (m_year->findData(year) < 0)
        m_year->addItem(QString::number(year), year);  // a year the list does not offer
    m_year->setCurrentIndex(m_year->findData(year));
}

int YearInitWindow::year() const { return m_year->currentData().toInt(); }

void YearInitWindow::yearChanged()
{
    const int y = year();
    if (y <= 0)
        return;
    const QDate monday = firstMonday(y);
    for (DateBox* e : {m_fMonday, m_wMonday, m_kStart})
        e->setDate(monday);
}

YearInitRequest YearInitWindow::request() const
{
    YearInitRequest r;
    r.year = year();
    r.monthly = m_monthly->isChecked();
    r.fortnightly = m_fortnightly->isChecked();
    r.weekly = m_weekly->isChecked();
    r.fourWeekly = m_fourWeekly->isChecked();
    r.dates.fortnightlyMonday = m_fMonday->date();
    r.dates.fortnightlyStart = weekStartFromName(m_fStart->currentText()).value_or(WeekStart::Sunday);
    r.dates.weeklyMonday = m_wMonday->date();
    r.dates.weeklyStart = weekStartFromName(m_wStart->currentText()).value_or(WeekStart::Sunday);
    r.dates.fourWeeklyStart = m_kStart->date();
    return r;
}

void YearInitWindow::btnOKClick()
{
    // The Mondays of the frequencies ticked must be dates.
    for (const auto& [ticked, box] : {std::pair{m_fortnightly, m_fMonday}, std::pair{m_weekly, m_wMonday},
                                      std::pair{m_fourWeekly, m_kStart}})
        if (ticked->isChecked() && !box->checkFilled())
            return;
    PrompterDialogue dialogue(windowTitle());
    try {
        m_outcome = YearInitialiser(m_db).run(request(), dialogue);
    } catch (const Error& e) {
        m_outcome = {};
        m_outcome.stopped = true;
        prompter().error(e.message(), windowTitle());
        return;
    }
    if (!m_outcome.stopped)
        accept();
}

}  // namespace lark::payroll
