#include "payroll/forms/WageIncreaseWindow.h"

#include "payroll/WageFloor.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "payroll/RunSelection.h"
#include "payroll/forms/FormSupport.h"

#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lark::payroll {
namespace {

enum Column { ColEmpNo, ColName, ColSurname, ColCurrent, ColNew, ColRemarks, ColumnCount };

QString money(Money m) { return Format::amount(m, 2, true); }

QCheckBox* allBox(QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(QStringLiteral("All"), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(true);
    return c;
}

QComboBox* filterList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(180);
    return c;
}

QRadioButton* frqButton(QWidget* parent, const char* name, const QString& caption, const char* code)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setProperty("frq", QString::fromLatin1(code));
    return r;
}

QString laterText(const std::vector<QDate>& dates)
{
    QStringList out;
    for (const QDate& d : dates)
        out << Format::date(d);
    return out.join(QStringLiteral(", "));
}

}  // namespace

WageIncreaseWindow::WageIncreaseWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBWInc"));
    setWindowTitle(QStringLiteral("Bulk Wage Increase"));

    auto* date = new DateBox(QStringLiteral("edtDate"), this);
    date->setCaption(QStringLiteral("Date Effective From"));
    date->setMinimumWidth(120);
    m_date = date;
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("edtAmount"));
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,2}(\.\d{0,2})?)")), m_amount));
    m_amount->setMaximumWidth(110);

    m_type = filterList(this, "cmbType");
    m_allTypes = allBox(this, "chkAllTypes");
    m_dept = filterList(this, "cmbDept");
    m_allDepts = allBox(this, "chkAllDepts");
    m_section = filterList(this, "cmbSection");
    m_allSections = allBox(this, "chkAllSections");

    auto* frqBox = new QGroupBox(QStringLiteral("Payroll Type"), this);
    frqBox->setObjectName(QStringLiteral("rgFrq"));
    m_allFrq = frqButton(frqBox, "rbAllFrq", QStringLiteral("All Payroll Types"), "");
    m_monthly = frqButton(frqBox, "rbMonthly", QStringLiteral("Monthly"), "M");
    m_fortnightly = frqButton(frqBox, "rbFortnightly", QStringLiteral("Fortnightly"), "F");
    m_weekly = frqButton(frqBox, "rbWeekly", QStringLiteral("Weekly"), "W");
    m_fourWeekly = frqButton(frqBox, "rb4Weekly", QStringLiteral("4- Weekly"), "K");
    m_allFrq->setChecked(true);
    auto* frqGroup = new QButtonGroup(this);
    auto* frqLayout = new QVBoxLayout(frqBox);
    for (QRadioButton* r : {m_allFrq, m_monthly, m_fortnightly, m_weekly, m_fourWeekly}) {
        frqGroup->addButton(r);
        frqLayout->addWidget(r);
    }

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grdEmps"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Emp.No"), QStringLiteral("Name"), QStringLiteral("Surname"),
                                       QStringLiteral("C.Sal."), QStringLiteral("N. Sal."), QStringLiteral("Remarks")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* entry = new QGridLayout;
    int row = 0;
    entry->addWidget(new QLabel(QStringLiteral("Date Effective From"), this), row, 0);
    entry->addWidget(m_date, row, 1);
    entry->addWidget(new QLabel(QStringLiteral("(dd/mm/yyyy)"), this), row++, 2);
    entry->addWidget(new QLabel(QStringLiteral("Weekly Increase"), this), row, 0);
    entry->addWidget(m_amount, row++, 1);
    const struct {
        const char* caption;
        QComboBox* list;
        QCheckBox* all;
    } filters[] = {{"Employee Type", m_type, m_allTypes},
                   {"Department", m_dept, m_allDepts},
                   {"Section", m_section, m_allSections}};
    for (const auto& f : filters) {
        entry->addWidget(new QLabel(QString::fromLatin1(f.caption), this), row, 0);
        entry->addWidget(f.list, row, 1, 1, 2);
        entry->addWidget(f.all, row++, 3);
    }
    entry->setColumnStretch(4, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(entry, 1);
    top->addWidget(frqBox);

    auto* ok = namedButton(this, "btnOK", QStringLiteral("OK"));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(ok, &QPushButton::clicked, this, &WageIncreaseWindow::btnOKClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({}, {ok, close}));
    resize(760, 520);

    loadFilters();

    connect(m_date, &QLineEdit::editingFinished, this, &WageIncreaseWindow::offerCola);
    connect(m_date, &QLineEdit::editingFinished, this, &WageIncreaseWindow::refreshList);
    connect(m_amount, &QLineEdit::editingFinished, this, &WageIncreaseWindow::refreshList);
    for (QComboBox* c : {m_type, m_dept, m_section})
        connect(c, &QComboBox::currentIndexChanged, this, &WageIncreaseWindow::refreshList);
    for (QCheckBox* c : {m_allTypes, m_allDepts, m_allSections})
        connect(c, &QCheckBox::toggled, this, &WageIncreaseWindow::refreshList);
    connect(frqGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            refreshList();
    });
}

void WageIncreaseWindow::loadFilters()
{
    try {
        // Every list is read before any is touched: a failed read leaves
        // them as they were.
        const std::pair<QComboBox*, std::vector<NamedId>> lists[] = {
            {m_type, listEmploymentTypes(m_db)}, {m_dept, listDepartments(m_db)}, {m_section, listSections(m_db)}};
        for (const auto& [box, rows] : lists) {
            const QSignalBlocker block(box);
            box->clear();
            for (const NamedId& r : rows)
                box->addItem(r.name, r.id);
        }
    } catch (const Error& e) {
        showError(e, windowTitle());
    }
}

std::optional<Money> WageIncreaseWindow::weekly() const
{
    const QString t = m_amount->text().trimmed();
    if (t.isEmpty())
        return Money();
    const auto m = Money::parse(t);
    if (!m || !isValidWeeklyIncrease(*m))
        return std::nullopt;
    return m;
}

WageIncreaseFilter WageIncreaseWindow::filter() const
{
    WageIncreaseFilter f;
    f.effective = DateBox::parse(m_date->text()).value_or(QDate());
    f.weekly = weekly().value_or(Money());
    // With "All" unticked and nothing to choose from, no employee qualifies.
    auto chosen = [](QComboBox* list, QCheckBox* all) -> std::optional<int> {
        if (all->isChecked())
            return std::nullopt;
        return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
    };
    f.typId = chosen(m_type, m_allTypes);
    f.depId = chosen(m_dept, m_allDepts);
    f.secId = chosen(m_section, m_allSections);
    for (QRadioButton* r : {m_allFrq, m_monthly, m_fortnightly, m_weekly, m_fourWeekly})
        if (r->isChecked())
            f.frq = r->property("frq").toString();
    return f;
}

void WageIncreaseWindow::offerCola()
{
    // An empty amount takes the cost of living adjustment of the date's
    // year, when it is published (WageFloor.h); a typed amount stays.
    if (!m_amount->text().trimmed().isEmpty())
        return;
    const auto d = DateBox::parse(m_date->text());
    if (!d)
        return;
    if (const auto floor = wageFloorOf(d->year()); floor && floor->cola)
        m_amount->setText(floor->cola->toString(2));
}

void WageIncreaseWindow::refreshList()
{
    // Only a date filled in rebuilds the list; one that is no date empties it.
    if (!m_date->text().contains(QRegularExpression(QStringLiteral("\\d"))))
        return;
    const WageIncreaseFilter f = filter();
    m_rows.clear();
    if (f.effective.isValid()) {
        try {
            m_rows = WageIncrease(m_db).employees(f);
        } catch (const Error& e) {
            showError(e, windowTitle());
        }
    }
    showRows();
}

void WageIncreaseWindow::showRows()
{
    m_grid->setRowCount(int(m_rows.size()));
    const QDate effective = filter().effective;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const WageIncreaseRow& r = m_rows[size_t(i)];
        QString remark;
        if (r.alreadyDefined)
            remark = QStringLiteral("Already Defined for %1").arg(Format::date(effective));
        else if (!r.laterChanges.empty())
            remark = QStringLiteral("Salary change dated later: %1").arg(laterText(r.laterChanges));
        const QString cells[ColumnCount] = {QString::number(r.empNo), r.name,          r.surname,
                                            money(r.current),         money(r.proposed), remark};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == ColEmpNo || c == ColCurrent || c == ColNew)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!remark.isEmpty())
                item->setForeground(QBrush(r.alreadyDefined ? Qt::darkGray : Qt::darkRed));
            m_grid->setItem(i, c, item);
        }
    }
}

void WageIncreaseWindow::btnOKClick()
{
    const QString caption = windowTitle();
    const WageIncreaseFilter f = filter();
    if (!f.effective.isValid()) {
        prompter().error(QStringLiteral("Invalid date Input !"), caption);
        m_date->setFocus();
        return;
    }
    const auto amount = weekly();
    if (!amount || m_amount->text().trimmed().isEmpty()) {
        prompter().error(QStringLiteral("Invalid Weekly Increase !\r\rAt most two whole digits and two decimals."),
                         caption);
        m_amount->setFocus();
        return;
    }
    refreshList();  // the list the user confirms is the one the controls give

    if (!prompter().confirm(QStringLiteral("Confirm Salary updates ?"), MessageKind::Confirmation, caption)) {
        prompter().information(QStringLiteral("Updates Aborted !"), caption);
        return;
    }

    // Employees with a salary change dated after D: the user decides.
    std::vector<const WageIncreaseRow*> later;
    for (const WageIncreaseRow& r : m_rows)
        if (!r.alreadyDefined && !r.laterChanges.empty())
            later.push_back(&r);
    std::vector<int> leftOut;
    if (!later.empty()) {
        QStringList names;
        for (const WageIncreaseRow* r : later)
            names << QStringLiteral("Employee No. %1 - %2 %3 (%4)")
                         .arg(r->empNo)
                         .arg(r->name, r->surname, laterText(r->laterChanges));
        const QString question =
            QStringLiteral("These employees have a salary change dated after %1:\r\r").arg(Format::date(f.effective)) +
            names.join(u'\r') +
            QStringLiteral("\r\rDo you want to add the increase for them as well ?\r\r"
                           "Click YES to add it for them too.\rClick NO to leave them out.");
        if (!prompter().confirm(question, MessageKind::Warning, caption))
            for (const WageIncreaseRow* r : later)
                leftOut.push_back(r->empNo);
    }
    std::vector<int> chosen;
    for (const WageIncreaseRow& r : m_rows)
        if (std::find(leftOut.begin(), leftOut.end(), r.empNo) == leftOut.end())
            chosen.push_back(r.empNo);

    try {
        m_outcome = WageIncrease(m_db).apply(f.effective, *amount, chosen, leftOut);
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Updates Aborted !\r\r") + e.message(), caption);
        return;
    }
    prompter().information(m_outcome->summary(), caption);
    refreshList();
}

}  // namespace lark::payroll
