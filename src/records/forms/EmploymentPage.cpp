/*
 * Builds and runs the "Employment" page of the employee window: the job, dates, tax, N.I. options
 * and salary group boxes, all reading and writing one EmployeeRecord through the shared
 * EmployeeModel. Most plain columns go through m_fields, while the lists, rate spinners, weekly
 * hours and salary boxes are handled here. The mode and rights from the model decide what can be
 * edited and what is hidden. An event filter and editingFinished handlers run the date, salary and
 * badge rules as the user enters and leaves boxes. The frequency, the typed salary and the derived
 * pay boxes have their own paths, separate from the other columns.
 */
#include "records/forms/EmploymentPage.h"

#include "core/Prompter.h"
#include "payroll/RateTables.h"
#include "records/Validators.h"
#include "records/forms/OrgCodesWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::records {

namespace {

// True only for a real entry into a box, so the date and salary warnings are not shown again each
// time focus comes back to the box.
bool userFocus(QEvent* e)
{
    if (e->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    // Focus coming back after a message box or a pop-up is not an entry.
    return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
}

QLabel* namedLabel(const char* name, const char* caption, QWidget* parent)
{
    auto* l = new QLabel(QLatin1String(caption), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Percentage spinner limited to whole numbers from 0 to 100; used for the fixed tax rate and the
// arrears tax rate.
QSpinBox* percentBox(const char* name, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 100);
    s->setSuffix(QStringLiteral(" %"));
    s->setMaximumWidth(90);
    return s;
}

}  // namespace

EmploymentPage::EmploymentPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsEmployment"))
{
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->addWidget(buildJob(), 0, 0);
    grid->addWidget(buildDates(), 1, 0);
    grid->addWidget(buildTax(), 0, 1);
    // The options box is built before the salary box although it sits after it in the grid. Qt's
    // default tab order follows the order widgets are created, so the options come before the
    // salary boxes in tab order.
    QWidget* options = buildOptions();
    grid->addWidget(buildSalary(), 1, 1);
    grid->addWidget(options, 0, 2, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);

    // activated fires only on a user's choice, so only then may applyEmphasis untick Enforce boxes
    // the new type does not allow; showRecord uses false instead.
    connect(m_typ, &QComboBox::activated, this, [this] { applyEmphasis(true); });
    // The frequency is only editable in insert mode (applyMode), so in edit mode this re-runs the
    // date checks only if the list is changed by other means.
    connect(m_frq, &QComboBox::activated, this, [this] {
        if (m_model.editing()) {
            engagementLeft();
            terminationLeft();
        }
    });
    connect(m_fields.dateBox(QStringLiteral("DOE")), &QLineEdit::editingFinished, this, &EmploymentPage::engagementLeft);
    connect(m_fields.dateBox(QStringLiteral("DOT")), &QLineEdit::editingFinished, this, &EmploymentPage::terminationLeft);
    connect(m_fields.textBox(QStringLiteral("BadgeNo")), &QLineEdit::editingFinished, this, &EmploymentPage::badgeLeft);
    // Entering any of these boxes reaches eventFilter. DOE and DOT get their own warnings, and
    // every other box here goes to salaryEntered, including PrevEmol and PrevTax.
    for (QWidget* w : {static_cast<QWidget*>(m_fields.dateBox(QStringLiteral("DOE"))),
                       static_cast<QWidget*>(m_fields.dateBox(QStringLiteral("DOT"))), static_cast<QWidget*>(m_aSal),
                       static_cast<QWidget*>(m_annSal), static_cast<QWidget*>(m_monthly), static_cast<QWidget*>(m_weekly),
                       static_cast<QWidget*>(m_hourly), static_cast<QWidget*>(m_fields.amountBox(QStringLiteral("PrevEmol"))),
                       static_cast<QWidget*>(m_fields.amountBox(QStringLiteral("PrevTax")))})
        w->installEventFilter(this);
}

QWidget* EmploymentPage::buildJob()
{
    auto* job = groupBox(QStringLiteral("Employment"), this);
    auto* fj = formOf(job);
    fj->addRow(QStringLiteral("Position"), m_fields.text(QStringLiteral("EmpPos"), 40, job));
    m_typ = listBox(m_model, QStringLiteral("cmbTypId"), {}, job);
    fj->addRow(QStringLiteral("Employment Type"), m_typ);
    // Puts a list and a narrow "..." button on one row. autoDefault is off so the button never
    // becomes the dialog's default button when it has focus, and Enter does not open a maintenance
    // window.
    auto withButton = [&](QComboBox* c, const char* name) {
        auto* w = new QWidget(job);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(c, 1);
        auto* b = new QPushButton(QStringLiteral("..."), w);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFixedWidth(30);
        h->addWidget(b);
        return std::pair{w, b};
    };
    m_sec = listBox(m_model, QStringLiteral("cmbSecId"), {}, job);
    m_dep = listBox(m_model, QStringLiteral("cmbDepId"), {}, job);
    auto [secRow, secBtn] = withButton(m_sec, "btnSections");
    auto [depRow, depBtn] = withButton(m_dep, "btnDepts");
    m_btnSections = secBtn;
    m_btnDepts = depBtn;
    fj->addRow(QStringLiteral("Section"), secRow);
    fj->addRow(QStringLiteral("Department"), depRow);
    // The leading empty entry allows no frequency; frequency() turns the caption back into the
    // stored code.
    m_frq = listBox(m_model, QStringLiteral("cmbFRQ"),
                    {QString(), QStringLiteral("Monthly"), QStringLiteral("Fortnightly"), QStringLiteral("Weekly"),
                     QStringLiteral("4-Weekly")},
                    job);
    fj->addRow(QStringLiteral("Payroll Frequency"), m_frq);
    m_terms = listBox(m_model, QStringLiteral("cmbEmpTerms"),
                      {QString(), QStringLiteral("Definite"), QStringLiteral("Indefinite"), QStringLiteral("Casual")}, job);
    fj->addRow(QStringLiteral("Terms"), m_terms);
    m_weekHours = new QDoubleSpinBox(job);
    m_weekHours->setObjectName(QStringLiteral("edtWeekHours"));
    m_weekHours->setRange(0, 168);
    m_weekHours->setDecimals(2);
    m_weekHours->setMaximumWidth(100);
    // Any change of the hours, whether typed or set, marks the row changed and recomputes the
    // monthly, weekly and hourly figures, because they depend on the hours.
    connect(m_weekHours, &QDoubleSpinBox::valueChanged, this, [this] {
        m_model.markDirty();
        showDerivedPay();
    });
    fj->addRow(QStringLiteral("Weekly Hours"), m_weekHours);
    m_badgePanel = new QWidget(job);
    m_badgePanel->setObjectName(QStringLiteral("pnlBadge"));
    auto* bl = new QHBoxLayout(m_badgePanel);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Punch Card No."), m_badgePanel));
    QLineEdit* badge = m_fields.text(QStringLiteral("BadgeNo"), 20, m_badgePanel);
    badge->setMaximumWidth(120);
    bl->addWidget(badge);
    bl->addStretch();
    fj->addRow(m_badgePanel);
    // Hidden until the window calls setBadgeShown, which it does when an attendance type is set.
    m_badgePanel->setVisible(false);

    // The sections window runs modally; afterwards the lists are read again so renamed, added or
    // deleted sections show at once without losing the current choice.
    connect(m_btnSections, &QPushButton::clicked, this, [this] {
        SectionsWindow w(m_model.db(), this);
        w.exec();
        reloadLookupsKeeping();
    });
    connect(m_btnDepts, &QPushButton::clicked, this, [this] {
        DepartmentsWindow w(m_model.db(), this);
        w.exec();
        reloadLookupsKeeping();
    });
    return job;
}

QWidget* EmploymentPage::buildDates()
{
    auto* dates = groupBox(QStringLiteral("Dates"), this);
    auto* fd = formOf(dates);
    fd->addRow(QStringLiteral("Engagement Date"), m_fields.date(QStringLiteral("DOE"), dates));
    fd->addRow(QStringLiteral("Actual Termination Date"), m_fields.date(QStringLiteral("DOT"), dates));
    fd->addRow(QStringLiteral("Probation Expiry Date"), m_fields.date(QStringLiteral("ProbExp"), dates));
    fd->addRow(QStringLiteral("Contract Termination Date"), m_fields.date(QStringLiteral("ContractExp"), dates));
    fd->addRow(QStringLiteral("Work Permit Expiry"), m_fields.date(QStringLiteral("PermitExp"), dates));
    return dates;
}

QWidget* EmploymentPage::buildTax()
{
    auto* tax = groupBox(QStringLiteral("Tax"), this);
    auto* ft = formOf(tax);
    // The tax computations: the known ones and any other the rate tables hold.
    QStringList taxStats{QString(), QStringLiteral("Single"), QStringLiteral("Married")};
    // If the rate tables cannot be read, the list keeps the three built-in choices (empty, Single,
    // Married) and the page still opens.
    try {
        taxStats = payroll::fssStatusChoices(m_model.db());
    } catch (const db::DbError&) {
        // The two computations of old.
    }
    m_taxStat = listBox(m_model, QStringLiteral("cmbTaxStat"), taxStats, tax);
    m_lblTaxStat = namedLabel("lblTaxStat", "FSS Status", tax);
    ft->addRow(m_lblTaxStat, m_taxStat);
    m_taxRate = percentBox("spnTaxRate", tax);
    connect(m_taxRate, &QSpinBox::valueChanged, &m_model, &EmployeeModel::markDirty);
    m_lblTaxRate = namedLabel("lblTaxRate", "Fixed Tax Rate", tax);
    auto* rateRow = new QWidget(tax);
    auto* rr = new QHBoxLayout(rateRow);
    rr->setContentsMargins(0, 0, 0, 0);
    rr->addWidget(m_taxRate);
    QCheckBox* enforce = m_fields.tick(QStringLiteral("EnforcePTT"), QStringLiteral("Enforce Tax Rate"), rateRow);
    connect(enforce, &QCheckBox::clicked, this, &EmploymentPage::enforcePttClicked);
    rr->addWidget(enforce);
    rr->addStretch();
    ft->addRow(m_lblTaxRate, rateRow);
    m_arrearsRate = percentBox("spnArrearsTaxRate", tax);
    connect(m_arrearsRate, &QSpinBox::valueChanged, &m_model, &EmployeeModel::markDirty);
    ft->addRow(QStringLiteral("ArrearsTax Rate"), m_arrearsRate);
    ft->addRow(QStringLiteral("ArrearsTax Amt"), m_fields.amount(QStringLiteral("ArrearsTaxAmt"), tax));
    m_lblPrevEmol = namedLabel("lblPrevEmol", "Prev. Emoluments", tax);
    ft->addRow(m_lblPrevEmol, m_fields.amount(QStringLiteral("PrevEmol"), tax));
    m_lblPrevTax = namedLabel("lblPrevTax", "Prev. Tax", tax);
    ft->addRow(m_lblPrevTax, m_fields.amount(QStringLiteral("PrevTax"), tax));
    ft->addRow(QStringLiteral("FSS Exemption"), m_fields.amount(QStringLiteral("FSSEXAMT"), tax));
    return tax;
}

QWidget* EmploymentPage::buildOptions()
{
    auto* opts = groupBox(QStringLiteral("N.I. and Processing"), this);
    auto* fo = new QGridLayout(opts);
    auto tick = [&](const char* column, const char* caption) {
        return m_fields.tick(QLatin1String(column), QLatin1String(caption), opts);
    };
    fo->addWidget(tick("PayBon", "has Bonuses"), 0, 0);
    fo->addWidget(tick("PayNI", "Pays N.I"), 0, 1);
    fo->addWidget(tick("PayTax", "Pays Tax"), 0, 2);
    fo->addWidget(tick("PaySat", "Paid Saturdays"), 1, 0);
    fo->addWidget(tick("PaySun", "Paid Sundays"), 1, 1);
    fo->addWidget(tick("IsDirector", "Is a Director"), 1, 2);
    fo->addWidget(tick("EnforceNIC", "Enforce 10% N.I. Rate (for Category B Employees Only)"), 2, 0, 1, 3);
    fo->addWidget(tick("DONotPayLve", "Do Not Pay Leave on Process"), 3, 0, 1, 3);
    auto* fo2 = new QFormLayout;
    fo2->setLabelAlignment(Qt::AlignRight);
    fo2->addRow(QStringLiteral("Self Employed N.I."), m_fields.amount(QStringLiteral("NiRate"), opts));
    fo2->addRow(QStringLiteral("Default Commission Rate"), m_fields.amount(QStringLiteral("defComRate"), opts));
    fo2->addRow(QStringLiteral("Default O/T Rate"), m_fields.amount(QStringLiteral("defOTRate"), opts));
    fo->addLayout(fo2, 4, 0, 1, 3);
    return opts;
}

QWidget* EmploymentPage::buildSalary()
{
    m_salaryPanel = groupBox(QStringLiteral("Annual Salary"), this);
    m_salaryPanel->setObjectName(QStringLiteral("pnlSalary"));
    auto* sp = new QVBoxLayout(m_salaryPanel);
    m_salaryBoxes = new QWidget(m_salaryPanel);
    auto* fsal = new QFormLayout(m_salaryBoxes);
    fsal->setContentsMargins(0, 0, 0, 0);
    fsal->setLabelAlignment(Qt::AlignRight);
    // Boxes marked shownOnly are read-only displays with the window's background. Editable ones
    // mark the row changed on textEdited, which fires on typing only, so filling them from code
    // does not count as an edit.
    auto box = [this](const char* name, bool shownOnly) {
        auto* e = new QLineEdit(m_salaryBoxes);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(20);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMaximumWidth(140);
        if (shownOnly) {
            e->setReadOnly(true);
            e->setStyleSheet(QStringLiteral("background-color: palette(window);"));
        } else {
            connect(e, &QLineEdit::textEdited, &m_model, &EmployeeModel::markDirty);
        }
        return e;
    };
    m_aSal = box("edtASal", false);
    // textChanged, unlike textEdited, also fires on setTypedSalary, so the derived figures follow
    // the salary whether it is typed or set.
    connect(m_aSal, &QLineEdit::textChanged, this, &EmploymentPage::showDerivedPay);
    m_annSal = box("edtAnnSal", true);
    auto* salRow = new QWidget(m_salaryBoxes);
    auto* sr = new QHBoxLayout(salRow);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->addWidget(m_aSal);
    sr->addWidget(m_annSal);
    sr->addStretch();
    fsal->addRow(QStringLiteral("Annual Salary"), salRow);
    m_monthly = box("edtMonthly", true);
    m_weekly = box("edtWeekly", true);
    m_hourly = box("edtHourly", true);
    fsal->addRow(QStringLiteral("Monthly"), m_monthly);
    fsal->addRow(QStringLiteral("Weekly"), m_weekly);
    fsal->addRow(QStringLiteral("Hourly"), m_hourly);
    sp->addWidget(m_salaryBoxes);
    // Replaces the salary boxes when the user has the salary restriction (applyRights); otherwise
    // hidden.
    m_salaryCover = new QLabel(QStringLiteral("Salary details are not available to this user."), m_salaryPanel);
    m_salaryCover->setObjectName(QStringLiteral("lblSalaryCover"));
    m_salaryCover->setAlignment(Qt::AlignCenter);
    m_salaryCover->setWordWrap(true);
    m_salaryCover->setMinimumHeight(110);
    m_salaryCover->setStyleSheet(QStringLiteral("background-color: #d9d9d9; color: #555555; border: 1px solid #aaaaaa;"));
    m_salaryCover->setVisible(false);
    sp->addWidget(m_salaryCover);
    return m_salaryPanel;
}

// ==================================================================== rows

void EmploymentPage::showRecord(const EmployeeRecord& r)
{
    m_fields.show(r);
    setComboText(m_taxStat, r.taxStat);
    setComboText(m_terms, r.empTerms);
    // The record holds the frequency code; the list shows its caption.
    setComboText(m_frq, frequencyCaption(r.frq));
    setComboData(m_typ, r.typId);
    setComboData(m_sec, r.secId);
    setComboData(m_dep, r.depId);
    m_taxRate->setValue(r.taxRate);
    m_arrearsRate->setValue(r.arrearsTaxRate);
    m_weekHours->setValue(r.weekHours);
    // Tells the window whether a termination date is present, so it can show the employee as
    // terminated.
    Q_EMIT terminationShown(r.dot.isValid());
    applyEmphasis(false);
}

// Returns false with problem set to the box and message when a value is invalid; m_fields is read
// first, so its problem takes precedence.
bool EmploymentPage::readRecord(EmployeeRecord& r, FieldProblem& problem) const
{
    if (!m_fields.read(r, problem))
        return false;
    r.taxStat = m_taxStat->currentText();
    r.empTerms = m_terms->currentText();
    // The frequency is only taken from the list on insert; in the other modes r keeps the value it
    // arrived with.
    if (m_model.inserting())
        r.frq = frequency();
    r.typId = comboData(m_typ);
    r.secId = comboData(m_sec);
    r.depId = comboData(m_dep);
    r.taxRate = m_taxRate->value();
    r.arrearsTaxRate = m_arrearsRate->value();
    r.weekHours = m_weekHours->value();
    // The typed salary belongs to the row only on insert and only for an unrestricted user. An
    // empty box counts as zero. Text that does not parse, or a negative amount, is refused: "-5"
    // gives "'-5' is not a valid amount.".
    if (m_model.inserting() && !m_model.rights().salaryRestricted) {
        const QString t = m_aSal->text().trimmed();
        const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
        if (!m || m->isNegative()) {
            problem = {m_aSal, QStringLiteral("'%1' is not a valid amount.").arg(t)};
            return false;
        }
        r.aSal = *m;
    }
    return true;
}

void EmploymentPage::applyMode()
{
    m_fields.applyMode();
    // The lists and spinners can be changed in insert and edit mode and are locked in view mode.
    const bool editable = !m_model.viewing();
    for (QWidget* w : std::initializer_list<QWidget*>{m_typ, m_sec, m_dep, m_taxStat, m_terms, m_taxRate, m_arrearsRate,
                                                      m_weekHours, m_btnSections, m_btnDepts})
        setEditable(w, editable);
    setEditable(m_frq, m_model.inserting());
    // Only one salary box shows at a time: edtASal takes the salary on insert, and edtAnnSal shows
    // the salary in force otherwise.
    m_aSal->setVisible(m_model.inserting());
    m_annSal->setVisible(!m_model.inserting());
    m_aSal->setReadOnly(m_model.rights().salaryRestricted);
    applyEmphasis(false);
    enableDateBoxes();
}

void EmploymentPage::loadLookups()
{
    // All three are read before any list is touched: a failed read leaves
    // the lists (and their selections) as they were.
    const auto types = m_model.repo().employmentTypes();
    const auto sections = m_model.repo().sections();
    const auto departments = m_model.repo().departments();
    // Each list starts with an empty entry without an id, so a record with no type, section or
    // department has something to select.
    const auto fill = [](QComboBox* c, const std::vector<LookupRow>& rows) {
        c->clear();
        c->addItem(QString());
        for (const LookupRow& r : rows)
            c->addItem(r.text, r.id);
    };
    fill(m_typ, types);
    fill(m_sec, sections);
    fill(m_dep, departments);
}

void EmploymentPage::reloadLookupsKeeping()
{
    // The maintenance windows may rename, add or delete rows: the lists are
    // read again and each selection is found again by its id. Only a
    // selection whose row is gone changes (to empty), and only that is an edit.
    const auto typ = comboData(m_typ), sec = comboData(m_sec), dep = comboData(m_dep);
    try {
        loadLookups();
    } catch (const Error& e) {
        showError(e);
        return;  // the lists were left as they were
    }
    bool lost = false;
    const auto restore = [&lost](QComboBox* c, const std::optional<int>& id) {
        setComboData(c, id);
        if (id && comboData(c) != id)
            lost = true;
    };
    {
        // The selections are restored inside a Loading scope so that moving the list positions
        // does not itself mark the row changed; lost decides that afterwards.
        EmployeeModel::Loading loading(m_model);
        restore(m_typ, typ);
        restore(m_sec, sec);
        restore(m_dep, dep);
    }
    // Emphasis depends on the type's text, so it is recomputed only when the type selection
    // actually changed.
    if (comboData(m_typ) != typ)
        applyEmphasis(false);
    if (lost)
        m_model.markDirty();
}

// ================================================================== salary

void EmploymentPage::setTypedSalary(const QString& text) { m_aSal->setText(text); }

QString EmploymentPage::typedSalary() const { return m_aSal->text(); }

void EmploymentPage::setSalaryInForce(const QString& text) { m_annSal->setText(text); }

void EmploymentPage::showDerivedPay()
{
    // No figures are shown to a restricted user, and none while a record is being loaded; the
    // caller then sets the boxes.
    if (m_model.rights().salaryRestricted || m_model.loading())
        return;
    Money annual;
    if (m_model.inserting()) {
        const auto typed = Money::parse(m_aSal->text());
        // On insert, text that does not parse clears the three derived boxes instead of showing
        // figures for a wrong amount.
        if (!typed) {
            for (QLineEdit* e : {m_monthly, m_weekly, m_hourly})
                e->clear();
            return;
        }
        annual = *typed;
    } else {
        // Outside insert the salary in force is used; if it cannot be parsed the figures are
        // derived from zero.
        annual = Money::parse(m_annSal->text()).value_or(Money());
    }
    const DerivedPay d = derivePay(annual, m_weekHours->value());
    m_monthly->setText(money2(d.monthly));
    m_weekly->setText(money2(d.weekly));
    m_hourly->setText(money2(d.hourly));
}

// Only applies the restriction; when the user is not restricted, the boxes are shown and left as
// they are.
void EmploymentPage::applyRights()
{
    const bool hideSalary = m_model.rights().salaryRestricted;
    m_salaryBoxes->setVisible(!hideSalary);
    m_salaryCover->setVisible(hideSalary);
    if (!hideSalary)
        return;
    // The salary figures and the previous emoluments and tax are emptied, made read-only and
    // greyed for a restricted user.
    for (QLineEdit* e : {m_aSal, m_annSal, m_monthly, m_weekly, m_hourly, m_fields.amountBox(QStringLiteral("PrevEmol")),
                         m_fields.amountBox(QStringLiteral("PrevTax"))}) {
        e->clear();
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background-color: #d9d9d9;"));
    }
}

void EmploymentPage::salaryEntered()
{
    if (m_model.rights().salaryRestricted) {
        // The move to FSS Status is posted to run after the current focus-in event has finished.
        // This way the focus change does not happen inside the filter that is still handling the
        // entry into the salary box.
        QTimer::singleShot(0, m_taxStat, [this] { m_taxStat->setFocus(Qt::OtherFocusReason); });
        return;
    }
    // In edit mode the salary in force is changed only through the salary history page;
    // salaryRefused lets the window react to the attempt.
    if (m_model.editing() && m_annSal->hasFocus()) {
        prompter().information(
            QStringLiteral("Please use \"Change Annual Salary\" Option from the Annual Salary History Section"));
        Q_EMIT salaryRefused();
    }
}

// ============================================================== the rest

void EmploymentPage::setBadgeShown(bool on) { m_badgePanel->setVisible(on); }

// Converts the caption shown in the list back to the stored frequency code.
QString EmploymentPage::frequency() const { return frequencyCode(m_frq->currentText()); }

// Outside edit mode both boxes stay enabled. In edit mode, each one is enabled only when
// dateEditable allows its stored date, given the date payroll is finalised up to.
void EmploymentPage::enableDateBoxes()
{
    const bool edit = m_model.editing();
    const EmployeeRecord& stored = m_model.stored();
    for (const auto& [column, value] : {std::pair{"DOE", stored.doe}, std::pair{"DOT", stored.dot}})
        m_fields.dateBox(QLatin1String(column))->setEnabled(!edit || dateEditable(value, m_model.finalisedUpTo()));
}

// The type and the Enforce Tax Rate tick decide which labels are stressed: either the FSS status
// group or the fixed-rate label. They also decide which Enforce ticks may be used, and editing
// rules apply on top of that.
void EmploymentPage::applyEmphasis(bool userChange)
{
    QCheckBox* ptt = m_fields.tickBox(QStringLiteral("EnforcePTT"));
    QCheckBox* nic = m_fields.tickBox(QStringLiteral("EnforceNIC"));
    const TypeEmphasis e = typeEmphasis(m_typ->currentText(), ptt->isChecked());
    setStressed(m_lblTaxStat, !e.fixedRateStressed);
    setStressed(m_lblPrevEmol, !e.fixedRateStressed);
    setStressed(m_lblPrevTax, !e.fixedRateStressed);
    setStressed(m_lblTaxRate, e.fixedRateStressed);
    const bool editable = !m_model.viewing();
    ptt->setEnabled(editable && e.enforcePttEnabled);
    nic->setEnabled(editable && e.enforceNicEnabled);
    // Only on a user's change of type is a tick that the type no longer allows cleared, and that
    // counts as an edit.
    if (userChange && !e.enforceNicEnabled && nic->isChecked()) {
        nic->setChecked(false);
        m_model.markDirty();
    }
    // Unticking Enforce Tax Rate changes the emphasis itself, so it is computed again. Passing
    // false stops a second pass from clearing anything.
    if (userChange && !e.enforcePttEnabled && ptt->isChecked()) {
        ptt->setChecked(false);
        applyEmphasis(false);
        m_model.markDirty();
    }
}

void EmploymentPage::enforcePttClicked()
{
    // The warning is shown only when the box is ticked while the window is visible, not when the
    // tick is set before the window is on screen.
    if (m_fields.tickBox(QStringLiteral("EnforcePTT"))->isChecked() && window()->isVisible())
        prompter().warning(QStringLiteral(
            "This option should ONLY be used under the Guidelines  of, and if AUTHORISED by the INLAND REVENUE "
            "DEPARTMENT !\r\rDO NOT use this option to alter FSS Tax at will !\r\rFull-Time Employees should Pay Tax "
            "under the FSS rules !\r\rDISCLAIMER !! Corvane will be in no way responsible of any ABUSES !"));
    applyEmphasis(false);
}

bool EmploymentPage::eventFilter(QObject* watched, QEvent* event)
{
    if (userFocus(event)) {
        if (watched == m_fields.dateBox(QStringLiteral("DOE")))
            engagementEntered();
        else if (watched == m_fields.dateBox(QStringLiteral("DOT")))
            terminationEntered();
        else
            salaryEntered();
        // Returns false so the box still receives its focus event after the warning or the
        // redirect.
        return false;
    }
    return EmployeePage::eventFilter(watched, event);
}

void EmploymentPage::engagementEntered()
{
    // The warning is shown only when an existing engagement date is about to be changed, not when
    // the first one is entered.
    if (m_model.editing() && m_model.stored().doe.isValid())
        prompter().warning(QStringLiteral("Changing of Engagement Date is not recommended unless really needed !"));
}

void EmploymentPage::terminationEntered()
{
    if (m_model.editing() && m_model.stored().dot.isValid())
        prompter().warning(QStringLiteral("Changing of Termination Date is not recommended unless really needed !"));
}

void EmploymentPage::engagementLeft()
{
    DateBox* box = m_fields.dateBox(QStringLiteral("DOE"));
    // The check applies in edit mode only, and only for an enabled box.
    if (!m_model.editing() || !box->isEnabled())
        return;
    const QDate doe = box->date();
    // Leaving the stored date unchanged never asks for confirmation.
    if (doe == m_model.stored().doe)
        return;
    // A date in a period already processed must be confirmed. If the user declines, the box is
    // emptied and keeps the focus.
    if (dateAlreadyProcessed(doe, m_model.finalisedUpTo()) &&
        !prompter().confirm(QStringLiteral("Engagement Date Already Processed !\r\rAre You Sure?"), MessageKind::Warning)) {
        box->clear();
        box->setFocus();
    }
}

void EmploymentPage::terminationLeft()
{
    DateBox* box = m_fields.dateBox(QStringLiteral("DOT"));
    // Unlike engagement, the order of dates is also checked in insert mode; only view mode and a
    // disabled box skip it.
    if (m_model.viewing() || !box->isEnabled())
        return;
    const QDate dot = box->date();
    // A termination before the engagement is refused, and the focus returns to the box. Nothing is
    // cleared and nothing is emitted.
    if (terminationBeforeEngagement(m_fields.dateBox(QStringLiteral("DOE"))->date(), dot)) {
        prompter().error(QLatin1String(kInvalidDotsMessage));
        box->setFocus();
        return;
    }
    Q_EMIT terminationShown(dot.isValid());
    // The processed-date confirmations apply only in edit mode, to a changed date that payroll has
    // already processed.
    if (!m_model.editing() || dot == m_model.stored().dot || !dateAlreadyProcessed(dot, m_model.finalisedUpTo()))
        return;
    // Both confirmations must be answered yes; the && skips the second one once the first is
    // declined.
    const bool sure =
        prompter().confirm(QStringLiteral("Termination Date already Processed and Finalised!\r\rThis may cause incorrect "
                                          "Payroll Data in reflection to the Engagement and Termination Periods especially "
                                          "when issuing IRD Returns.\r\rAre you sure to use this date ?"),
                           MessageKind::Warning) &&
        prompter().confirm(QStringLiteral("Termination Date already Processed and Finalised!\r\rFiling a past date will be "
                                          "permanent and cannot be changed.\r\rAre you sure to use this date ?"),
                           MessageKind::Warning);
    // A declined date is cleared, and the employee is no longer shown as terminated.
    if (!sure) {
        box->clear();
        Q_EMIT terminationShown(false);
        box->setFocus();
    }
}

void EmploymentPage::badgeLeft()
{
    QLineEdit* box = m_fields.textBox(QStringLiteral("BadgeNo"));
    // The badge number is padded on leaving the box. The row is marked changed only when padding
    // altered the text, so leaving an already padded number is not an edit.
    const QString padded = padBadge(box->text());
    if (padded != box->text()) {
        box->setText(padded);
        m_model.markDirty();
    }
}

}  // namespace lark::records
