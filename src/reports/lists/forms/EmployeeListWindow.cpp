/*
 * Lays out the employee list dialog, turns its controls into EmpListOptions and previews the
 * report. The constructor builds the filter, payroll type, order and report type groups and ties
 * each "All" box to the controls it disables. It then fills the type, department and section lists
 * from the database. btnPrintClick gets checked options and refuses the salary layout to
 * salary-restricted users. It loads the rows, offers to reload once at another date when the as-at
 * date lies outside every processed run, and shows the page model in a preview.
 */
#include "reports/lists/forms/EmployeeListWindow.h"

#include "core/forms/ButtonRows.h"
#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "reports/BandedReport.h"
#include "reports/forms/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lark::reports::lists {

namespace {

QComboBox* lookupBox(QWidget* parent, const char* name)
{
    // Named combo box, 180 wide at least, used for the three filter lists and for the group and
    // sort lists.
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(180);
    return b;
}

QCheckBox* allBox(QWidget* parent, const char* name)
{
    auto* b = new QCheckBox(QStringLiteral("All"), parent);
    b->setObjectName(QLatin1String(name));
    // The "All" boxes start ticked, so at first no filter applies and the paired controls start
    // disabled.
    b->setChecked(true);
    return b;
}

void fill(QComboBox* box, const std::vector<FilterChoice>& choices)
{
    box->clear();
    // Each caption carries its id as item data, which options() reads back with currentData. An
    // empty list leaves no selection, which options() refuses when "All" is unticked.
    for (const FilterChoice& c : choices)
        box->addItem(c.caption, c.id);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

}  // namespace

ReportPreview* showPreview(PageModel model, QWidget* parent)
{
    // The preview is a top-level window that deletes itself on close. It is modal to its parent,
    // or to the whole application when there is none.
    auto* p = new ReportPreview(std::move(model), parent);
    p->setWindowFlag(Qt::Window, true);
    p->setAttribute(Qt::WA_DeleteOnClose, true);
    p->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    p->resize(980, 690);
    p->show();
    return p;
}

QWidget* EmployeeListWindow::buildFilters()
{
    // As at and the filters.
    auto* filters = new QGroupBox(QStringLiteral("Employees"), this);
    auto* grid = new QGridLayout(filters);
    m_asAt = new DateBox(QStringLiteral("dtAsAt"), filters);
    m_asAt->setDate(QDate::currentDate());
    m_asAt->setFixedWidth(120);
    auto* asAtLabel = new QLabel(QStringLiteral("As at:"), filters);
    asAtLabel->setBuddy(m_asAt);
    grid->addWidget(asAtLabel, 0, 0);
    grid->addWidget(m_asAt, 0, 1);

    m_type = lookupBox(filters, "cmbType");
    m_allTypes = allBox(filters, "chkAllTypes");
    m_dep = lookupBox(filters, "cmbDep");
    m_allDeps = allBox(filters, "chkAllDeps");
    m_sec = lookupBox(filters, "cmbSec");
    m_allSecs = allBox(filters, "chkAllSecs");
    grid->addWidget(new QLabel(QStringLiteral("Employee Type"), filters), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(m_allTypes, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Department"), filters), 2, 0);
    grid->addWidget(m_dep, 2, 1);
    grid->addWidget(m_allDeps, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Section"), filters), 3, 0);
    grid->addWidget(m_sec, 3, 1);
    grid->addWidget(m_allSecs, 3, 2);

    // The engagement dates are plain text; options() parses them and lets either be blank.
    m_engFrom = new QLineEdit(filters);
    m_engFrom->setObjectName(QStringLiteral("edtEngFrom"));
    m_engFrom->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    m_engTo = new QLineEdit(filters);
    m_engTo->setObjectName(QStringLiteral("edtEngTo"));
    m_engTo->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    m_allEng = allBox(filters, "chkAllEng");
    auto* engaged = new QHBoxLayout;
    engaged->addWidget(m_engFrom);
    engaged->addWidget(new QLabel(QStringLiteral("Engaged To"), filters));
    engaged->addWidget(m_engTo);
    grid->addWidget(new QLabel(QStringLiteral("Engaged From"), filters), 4, 0);
    grid->addLayout(engaged, 4, 1);
    grid->addWidget(m_allEng, 4, 2);
    return filters;
}

EmployeeListWindow::EmployeeListWindow(db::Database& db, ListUser user, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(std::move(user))
{
    setObjectName(QStringLiteral("frmEmpList"));
    setWindowTitle(QLatin1String(kEmpListCaption));

    auto* box = new QVBoxLayout(this);

    box->addWidget(buildFilters());

    auto* frqBox = new QGroupBox(QStringLiteral("Payroll Type"), this);
    auto* frqRow = new QHBoxLayout(frqBox);
    // The radio order matches the codes in options(): index 0 is all payroll types (empty code),
    // then M, F, W, K.
    const char* frqNames[5] = {"rbAllFrq", "rbMonthly", "rbFortnightly", "rbWeekly", "rb4Weekly"};
    const char* frqTexts[5] = {"All Payroll Types", "Monthly", "Fortnightly", "Weekly", "4-Weekly"};
    for (int i = 0; i < 5; ++i) {
        m_frq[i] = new QRadioButton(QLatin1String(frqTexts[i]), frqBox);
        m_frq[i]->setObjectName(QLatin1String(frqNames[i]));
        frqRow->addWidget(m_frq[i]);
    }
    m_frq[0]->setChecked(true);
    box->addWidget(frqBox);

    auto* orderBox = new QGroupBox(QStringLiteral("Order"), this);
    auto* order = new QGridLayout(orderBox);
    m_groupBy = lookupBox(orderBox, "cmbGroupBy");
    // "No Grouping" heads the group list so grouping can be turned off. setCurrentText then
    // selects the default title from the list.
    m_groupBy->addItem(QLatin1String(kNoGrouping));
    m_groupBy->addItems(listFieldTitles());
    m_groupBy->setCurrentText(QLatin1String(kDefaultGroup));
    m_sortBy = lookupBox(orderBox, "cmbSortBy");
    m_sortBy->addItems(listFieldTitles());
    m_sortBy->setCurrentText(QLatin1String(kDefaultSort));
    m_monthTerm = new QCheckBox(QStringLiteral("consider Month Terminations"), orderBox);
    m_monthTerm->setObjectName(QStringLiteral("chkMonthTerm"));
    order->addWidget(new QLabel(QStringLiteral("Group By"), orderBox), 0, 0);
    order->addWidget(m_groupBy, 0, 1);
    order->addWidget(new QLabel(QStringLiteral("Sort By"), orderBox), 1, 0);
    order->addWidget(m_sortBy, 1, 1);
    order->addWidget(m_monthTerm, 2, 0, 1, 2);
    box->addWidget(orderBox);

    auto* typeBox = new QGroupBox(QStringLiteral("Report Type"), this);
    auto* types = new QGridLayout(typeBox);
    const char* layoutNames[4] = {"rbDetailed", "rbList", "rbListSal", "rbContact"};
    const QStringList captions = layoutCaptions();
    // Two buttons per row. options() casts each index to EmpListLayout, so the captions and names
    // must follow the enum's order.
    for (int i = 0; i < 4; ++i) {
        m_layout[i] = new QRadioButton(captions.at(i), typeBox);
        m_layout[i]->setObjectName(QLatin1String(layoutNames[i]));
        types->addWidget(m_layout[i], i / 2, i % 2);
        // toggled fires for the button turning off as well as the one turning on. layoutChanged
        // reads only the contact button, so the second call gives the same result.
        connect(m_layout[i], &QRadioButton::toggled, this, &EmployeeListWindow::layoutChanged);
    }
    // Checking this fires layoutChanged before the e-mail box is created. The call at the end of
    // the constructor sets its visibility once it exists.
    m_layout[0]->setChecked(true);
    m_showEmail = new QCheckBox(QStringLiteral("Show e-mail addresses"), typeBox);
    m_showEmail->setObjectName(QStringLiteral("chkShowEmail"));
    m_showEmail->setChecked(true);
    types->addWidget(m_showEmail, 2, 1);
    box->addWidget(typeBox);

    box->addLayout(printCloseRow(this, [this] { btnPrintClick(); }));
    // A ticked "All" disables its paired controls. apply runs once now so the start state matches,
    // then on every toggle; its context is `a`, so the connection ends with that widget.
    auto follow = [](QCheckBox* all, QWidget* a, QWidget* b = nullptr) {
        auto apply = [all, a, b] {
            a->setEnabled(!all->isChecked());
            if (b)
                b->setEnabled(!all->isChecked());
        };
        QObject::connect(all, &QCheckBox::toggled, a, apply);
        apply();
    };
    follow(m_allTypes, m_type);
    follow(m_allDeps, m_dep);
    follow(m_allSecs, m_sec);
    follow(m_allEng, m_engFrom, m_engTo);

    // Filled after every widget exists. A read error is shown, but the window still opens with
    // empty lists.
    fillLookups();
    layoutChanged();
}

void EmployeeListWindow::fillLookups()
{
    try {
        // Read whole before any list is touched.
        const FilterChoices choices = readFilterChoices(m_db);
        fill(m_type, choices.types);
        fill(m_dep, choices.departments);
        fill(m_sec, choices.sections);
    } catch (const Error& e) {
        showError(e);
    }
}

void EmployeeListWindow::layoutChanged()
{
    // The e-mail option shows only with the contact list, the fourth layout.
    if (m_showEmail)
        m_showEmail->setVisible(m_layout[3]->isChecked());
}

std::optional<EmpListOptions> EmployeeListWindow::options()
{
    EmpListOptions o;
    // An unfilled as-at date stops here with no options.
    if (!m_asAt->checkFilled())
        return std::nullopt;
    o.asAt = m_asAt->date();
    // A ticked "All" leaves the id unset, meaning all. Otherwise the chosen item's id is taken,
    // and no selection is refused with a prompt.
    auto pick = [](QComboBox* box, QCheckBox* all, std::optional<int>& into, const char* what) {
        if (all->isChecked())
            return true;
        if (box->currentIndex() < 0) {
            prompter().error(QStringLiteral("Choose the %1, or tick \"All\".").arg(QLatin1String(what)));
            return false;
        }
        into = box->currentData().toInt();
        return true;
    };
    // || stops at the first refusal, so the user sees one prompt at a time.
    if (!pick(m_type, m_allTypes, o.typeId, "employee type") || !pick(m_dep, m_allDeps, o.depId, "department") ||
        !pick(m_sec, m_allSecs, o.secId, "section"))
        return std::nullopt;
    // With "All" unticked, either date may be blank, but not both.
    if (!m_allEng->isChecked()) {
        auto date = [](QLineEdit* edit, const char* what, std::optional<QDate>& into) {
            const QString t = edit->text().trimmed();
            if (t.isEmpty())
                return true;
            // parseDate gives no value for text it cannot read. The message quotes the text and
            // the field and puts the cursor back there.
            const auto d = Format::parseDate(t);
            if (!d) {
                prompter().error(QStringLiteral("\"%1\" in \"%2\" is not a date: type it as dd/mm/yyyy.")
                                     .arg(t, QLatin1String(what)));
                edit->setFocus();
                return false;
            }
            into = *d;
            return true;
        };
        if (!date(m_engFrom, "Engaged From", o.engagedFrom) || !date(m_engTo, "Engaged To", o.engagedTo))
            return std::nullopt;
        if (!o.engagedFrom && !o.engagedTo) {
            prompter().error(QStringLiteral("Enter the \"Engaged From\" date, or tick \"All\"."));
            m_engFrom->setFocus();
            return std::nullopt;
        }
    }
    // Only the checked radio sets the code. Index 0 maps to an empty code, meaning all payroll
    // types.
    static const char* const codes[5] = {"", "M", "F", "W", "K"};
    for (int i = 0; i < 5; ++i)
        if (m_frq[i]->isChecked())
            o.frequency = QLatin1String(codes[i]);
    // The titles go as shown; optionsProblem refuses an unknown field.
    o.groupBy = m_groupBy->currentText();
    o.sortBy = m_sortBy->currentText();
    o.monthTerminations = m_monthTerm->isChecked();
    for (int i = 0; i < 4; ++i)
        if (m_layout[i]->isChecked())
            o.layout = EmpListLayout(i);
    // Read for every layout, though only the contact list uses it.
    o.showEmail = m_showEmail->isChecked();
    // The last check, after every control has been read, covers what the options as a whole may
    // not hold.
    if (const QString p = optionsProblem(o); !p.isEmpty()) {
        prompter().error(p);
        return std::nullopt;
    }
    return o;
}

bool EmployeeListWindow::btnPrintClick()
{
    std::optional<EmpListOptions> o = options();
    if (!o)
        return false;
    // Checked once the options are valid and before anything is read.
    if (showsSalary(o->layout) && m_user.salaryRestricted) {
        prompter().warning(QLatin1String(kAccessNotAllowed));
        return false;
    }
    PageModel model;
    try {
        std::vector<EmpListRow> rows = loadEmpList(m_db, *o);
        // An empty list for a date no processed run covers says why, and
        // offers the last processed run's end.
        if (rows.empty())
            if (const std::optional<QDate> offered = asAtOutsideProcessedRuns(m_db, *o)) {
                // An invalid offered date means no run was processed, so the user is only told.
                // Otherwise accepting reloads once at the last processed run's end, and a second
                // empty result is printed as it is.
                if (!offered->isValid()) {
                    prompter().information(asAtOutsideRunsMessage(o->asAt, *offered));
                    return false;
                }
                if (!prompter().confirm(asAtOutsideRunsMessage(o->asAt, *offered), MessageKind::Confirmation))
                    return false;
                // Writing the offered date back to the box makes the next Print start from it.
                m_asAt->setDate(*offered);
                o->asAt = *offered;
                rows = loadEmpList(m_db, *o);
            }
        ListHeading heading;
        heading.companyName = readCompany(m_db).name;
        // The currency symbol comes from the user, not from the company row.
        heading.currencySymbol = m_user.currencySymbol;
        // A date set through m_printedOn wins over today's, as in the birthdays window.
        heading.printedOn = m_printedOn.isValid() ? m_printedOn : QDate::currentDate();
        model = buildEmpListReport(rows, *o, heading);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_preview = showPreview(std::move(model), this);
    return true;
}

}  // namespace lark::reports::lists
