#include "records/forms/EmployeeWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "payroll/RateTables.h"
#include "records/Company.h"
#include "records/Validators.h"
#include "records/forms/FormKit.h"
#include "records/forms/OrgCodesWindows.h"
#include "records/forms/TrainingWindow.h"
#include "records/reports/repHRNote.h"
#include "reports/forms/ReportPreview.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace lark::records {

namespace {

constexpr const char* kTerminatedStyle = "background-color: #ffd6d6;";

// Text columns of the master row and the box each lives in.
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
const TextSpec kBank[] = {{"Bank", "Bank Code", 25}, {"BankAcName", "Bank Account Name", 40}, {"BankAcNo", "Bank Account No.", 30}};
const TextSpec kAddInfo[] = {{"NextofKin", "Next of Kin", 15},
                             {"NextofKinNo", "Next of Kin No.", 50},
                             {"NextOfKinAdd", "Next of Kin Address", 100},
                             {"Emergencynum1", "Emergency No.", 60},
                             {"BloodGroup", "Blood Group", 25},
                             {"HealthInsName", "Health Insurance", 50},
                             {"HealthInsDesc", "Health Insurance Details", 150},
                             {"PrevEmployer", "Previous Employer", 50},
                             {"PrevEmpPos", "Previous Position", 50},
                             {"prevEmpOther", "Other Previous Employment", 250},
                             {"Hobbies", "Hobbies", 150},
                             {"specialHealthCond", "Health Conditions", 250}};

QString* textField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, QString EmployeeRecord::*> fields = {
        {"IDno", &EmployeeRecord::idNo},        {"Name", &EmployeeRecord::name},
        {"Surname", &EmployeeRecord::surname},  {"address", &EmployeeRecord::address},
        {"street", &EmployeeRecord::street},    {"Locality", &EmployeeRecord::locality},
        {"Country", &EmployeeRecord::country},  {"PostCode", &EmployeeRecord::postCode},
        {"Tel", &EmployeeRecord::tel},          {"Mobile", &EmployeeRecord::mobile},
        {"Email", &EmployeeRecord::email},      {"HName", &EmployeeRecord::hName},
        {"MSurname", &EmployeeRecord::mSurname}, {"HID", &EmployeeRecord::hid},
        {"WorkBookNo", &EmployeeRecord::workBookNo}, {"NINo", &EmployeeRecord::niNo},
        {"EmpPos", &EmployeeRecord::empPos},    {"Bank", &EmployeeRecord::bank},
        {"BankAcName", &EmployeeRecord::bankAcName}, {"BankAcNo", &EmployeeRecord::bankAcNo},
        {"BadgeNo", &EmployeeRecord::badgeNo}};
    const auto it = fields.find(column);
    return it == fields.end() ? nullptr : &(r.*(it->second));
}

QDate* dateField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, QDate EmployeeRecord::*> fields = {
        {"DOB", &EmployeeRecord::dob},         {"DOE", &EmployeeRecord::doe},
        {"DOT", &EmployeeRecord::dot},         {"ProbExp", &EmployeeRecord::probExp},
        {"ContractExp", &EmployeeRecord::contractExp}, {"PermitExp", &EmployeeRecord::permitExp}};
    const auto it = fields.find(column);
    return it == fields.end() ? nullptr : &(r.*(it->second));
}

Money* moneyField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, Money EmployeeRecord::*> fields = {
        {"ArrearsTaxAmt", &EmployeeRecord::arrearsTaxAmt}, {"NiRate", &EmployeeRecord::niRate},
        {"defComRate", &EmployeeRecord::defComRate},       {"defOTRate", &EmployeeRecord::defOTRate},
        {"FSSEXAMT", &EmployeeRecord::fssExAmt},           {"PrevEmol", &EmployeeRecord::prevEmol},
        {"PrevTax", &EmployeeRecord::prevTax}};
    const auto it = fields.find(column);
    return it == fields.end() ? nullptr : &(r.*(it->second));
}

bool* tickField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, bool EmployeeRecord::*> fields = {
        {"PayBon", &EmployeeRecord::payBon},         {"PayNI", &EmployeeRecord::payNI},
        {"PayTax", &EmployeeRecord::payTax},         {"PaySat", &EmployeeRecord::paySat},
        {"PaySun", &EmployeeRecord::paySun},         {"IsDirector", &EmployeeRecord::isDirector},
        {"EnforcePTT", &EmployeeRecord::enforcePTT}, {"EnforceNIC", &EmployeeRecord::enforceNIC},
        {"DONotPayLve", &EmployeeRecord::doNotPayLve}};
    const auto it = fields.find(column);
    return it == fields.end() ? nullptr : &(r.*(it->second));
}

bool userFocus(QEvent* e)
{
    if (e->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    // Focus coming back after a message box or a pop-up is not an entry.
    return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
}

QString money2(Money m) { return Format::amount(m, 2); }

void setCombo(QComboBox* c, const QString& text)
{
    const int i = c->findText(text, Qt::MatchFixedString);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

void setComboData(QComboBox* c, const std::optional<int>& id)
{
    const int i = id ? c->findData(*id) : -1;
    c->setCurrentIndex(i >= 0 ? i : 0);
}

std::optional<int> comboData(const QComboBox* c)
{
    const QVariant v = c->currentData();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

QGroupBox* groupBox(const QString& title, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    return g;
}

QFormLayout* formOf(QGroupBox* g)
{
    auto* f = new QFormLayout(g);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setVerticalSpacing(5);
    return f;
}

}  // namespace

QString openNoteDocument(const QString& path, const std::function<bool(const QString&)>& opener)
{
    auto fail = [](int code, const char* reason) {
        QString t = QStringLiteral("Error Loading File. Error #%1").arg(code);
        if (reason)
            t += QStringLiteral("\r\r") + QLatin1String(reason);
        return t;
    };
    const QFileInfo fi(path.trimmed());
    if (path.trimmed().isEmpty() || !fi.absoluteDir().exists())
        return fail(3, "Path not Found !");
    if (!fi.exists())
        return fail(2, "File not Found !");
    // Only documents: never a folder, a device or a program.
    if (!fi.isFile() || fi.isExecutable())
        return fail(5, nullptr);
    if (!opener || !opener(fi.canonicalFilePath()))
        return fail(31, "Windows has no associated program available to read this file !");
    return {};
}

// ===================================================================== build

EmployeeWindow::EmployeeWindow(db::Database& db, const shell::UserRights& rights, QWidget* parent)
    : EmployeeWindow(db, rights.salaryRestricted, rights.directCreditRestricted, parent)
{
}

EmployeeWindow::EmployeeWindow(db::Database& db, bool salaryRestricted, bool directCreditRestricted, QWidget* parent)
    : QDialog(parent), m_db(db), m_repo(db), m_hr(db), m_rights{salaryRestricted, directCreditRestricted}
{
    setObjectName(QStringLiteral("frmEmps"));
    setWindowTitle(QStringLiteral("Employee Database"));
    m_search = searchOrList(db, {});
    m_opener = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    m_viewer = [this](reports::PageModel model) {
        auto* preview = new reports::ReportPreview(std::move(model), this);
        preview->setWindowFlags(Qt::Window);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->setWindowTitle(QLatin1String(kNoteReportTitle));
        preview->resize(900, 690);
        preview->show();
    };
    build();
    applyRights();
    try {
        loadLookups();
    } catch (const db::DbError& e) {
        showError(e);
    }
}

EmployeeWindow::~EmployeeWindow() = default;

void EmployeeWindow::setEmployeeSearch(EmployeeSearchFn search) { m_search = searchOrList(m_db, std::move(search)); }

void EmployeeWindow::setAttendanceActions(AttendanceActions actions)
{
    m_attendance = std::move(actions);
    const std::pair<const char*, bool> items[] = {{"mnuTSUpdate", bool(m_attendance.update)},
                                                  {"mnuTSPush", bool(m_attendance.push)},
                                                  {"mnuTSPushAll", bool(m_attendance.pushAll)}};
    for (const auto& [name, given] : items)
        if (QAction* a = m_menu->findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(given);
}

void EmployeeWindow::setAttendanceType(const QString& type)
{
    m_attendType = type.trimmed();
    m_badgePanel->setVisible(!m_attendType.isEmpty());
    m_menu->setVisible(m_attendType.toLower() == u"spica");
}

QLineEdit* EmployeeWindow::line(const QString& name, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    connect(e, &QLineEdit::textEdited, this, &EmployeeWindow::markDirty);
    return e;
}

QLineEdit* EmployeeWindow::amountBox(const QString& name, QWidget* parent)
{
    auto* e = line(name, 20, parent);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaximumWidth(140);
    return e;
}

QComboBox* EmployeeWindow::list(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    connect(c, &QComboBox::activated, this, &EmployeeWindow::markDirty);
    return c;
}

QCheckBox* EmployeeWindow::tick(const QString& column, const QString& caption, QWidget* parent)
{
    auto* t = new QCheckBox(caption, parent);
    t->setObjectName(QStringLiteral("chk") + column);
    connect(t, &QCheckBox::clicked, this, &EmployeeWindow::markDirty);
    m_ticks[column] = t;
    return t;
}

DateBox* EmployeeWindow::dateBox(const QString& column, QWidget* parent)
{
    auto* d = new DateBox(QStringLiteral("dte") + column, parent);
    d->setMinimumWidth(130);
    d->setMaximumWidth(150);
    connect(d, &QLineEdit::textEdited, this, &EmployeeWindow::markDirty);
    m_dates[column] = d;
    return d;
}

void EmployeeWindow::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);

    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("mnuEmps"));
    QMenu* ts = m_menu->addMenu(QStringLiteral("Time && Space"));
    ts->setObjectName(QStringLiteral("mnuTS"));
    for (const auto& [name, caption] : {std::pair{"mnuTSUpdate", "Update Employee"}, std::pair{"mnuTSPush", "Push Employee"},
                                        std::pair{"mnuTSPushAll", "Push ALL"}}) {
        QAction* a = ts->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);  // until setAttendanceActions gives its command
    }
    connect(ts->findChild<QAction*>(QStringLiteral("mnuTSUpdate")), &QAction::triggered, this, [this] {
        if (m_attendance.update && m_empNo > 0)
            m_attendance.update(m_empNo);
    });
    connect(ts->findChild<QAction*>(QStringLiteral("mnuTSPush")), &QAction::triggered, this, [this] {
        if (m_attendance.push && m_empNo > 0)
            m_attendance.push(m_empNo);
    });
    connect(ts->findChild<QAction*>(QStringLiteral("mnuTSPushAll")), &QAction::triggered, this, [this] {
        if (m_attendance.pushAll)
            m_attendance.pushAll();
    });
    outer->setMenuBar(m_menu);
    m_menu->setVisible(false);

    // The employee's number and names stay in view on every page.
    auto* header = new QGroupBox(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* hl = new QHBoxLayout(header);
    m_empNoBox = line(QStringLiteral("edtEmpNo"), 6, header);
    m_empNoBox->setValidator(new QIntValidator(0, 999999, m_empNoBox));
    m_empNoBox->setMaximumWidth(90);
    QFont bold = m_empNoBox->font();
    bold.setBold(true);
    m_empNoBox->setFont(bold);
    hl->addWidget(new QLabel(QStringLiteral("Employee No."), header));
    hl->addWidget(m_empNoBox);
    hl->addSpacing(16);
    for (const auto& [column, caption, length] : {TextSpec{"Name", "Name", 40}, TextSpec{"Surname", "Surname", 40}}) {
        hl->addWidget(new QLabel(QLatin1String(caption), header));
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(column), length, header);
        e->setFont(bold);
        m_text[QLatin1String(column)] = e;
        hl->addWidget(e, 1);
    }
    outer->addWidget(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcEmps"));
    m_tsPersonal = buildPersonal();
    m_tsEmployment = buildEmployment();
    m_tsSalHist = buildSalaryHistory();
    m_tsDirect = buildDirectCredits();
    m_tsAddInfo = buildAddInfo();
    m_tsNotes = buildNotes();
    m_tsTraining = buildTraining();
    m_tsCert = buildCert();
    m_tsSkills = buildSkills();
    const std::pair<QWidget*, const char*> pages[] = {
        {m_tsPersonal, "Personal Details"},   {m_tsEmployment, "Employment Details"},
        {m_tsSalHist, "Annual Salary History"}, {m_tsDirect, "Direct Credits Setup"},
        {m_tsAddInfo, "Additional Info."},    {m_tsNotes, "Notes"},
        {m_tsTraining, "Training"},           {m_tsCert, "Certification"},
        {m_tsSkills, "Skills"}};
    for (const auto& [page, caption] : pages)
        m_pages->addTab(page, QLatin1String(caption));
    outer->addWidget(m_pages, 1);
    connect(m_pages, &QTabWidget::currentChanged, this, &EmployeeWindow::pageChanging);

    auto* bottom = new QHBoxLayout;
    m_nav = new DbNavigator(QStringLiteral("nav"), this);
    m_nav->setVisibleButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last});
    connect(m_nav, &DbNavigator::clicked, this, [this](DbNavigator::Button b) {
        switch (b) {
        case DbNavigator::First: navFirst(); break;
        case DbNavigator::Prior: navPrior(); break;
        case DbNavigator::Next: navNext(); break;
        case DbNavigator::Last: navLast(); break;
        default: break;
        }
    });
    bottom->addWidget(m_nav);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    m_find = button("btnFind", "Find");
    bottom->addSpacing(12);
    m_fringe = button("btnFringe", "Fringe Benefits");
    m_fixed = button("btnFixedData", "Fixed Payroll Data");
    m_payAnal = button("btnPayAnal", "Payroll Analysis");
    m_payslips = button("btnPayslips", "Payslips");
    bottom->addStretch();
    m_ok = button("btnOK", "OK");
    m_cancel = button("btnCancel", "Cancel");
    m_ok->setMinimumWidth(90);
    m_cancel->setMinimumWidth(90);
    outer->addLayout(bottom);
    // The payroll windows behind these buttons are set by the program
    // (setPayrollWindows).
    for (QPushButton* b : {m_fringe, m_fixed, m_payAnal, m_payslips})
        b->setEnabled(false);
    connect(m_fringe, &QPushButton::clicked, this, [this] {
        if (m_payroll.fringeBenefits && m_empNo > 0)
            m_payroll.fringeBenefits(m_empNo);
    });
    connect(m_fixed, &QPushButton::clicked, this, [this] {
        if (m_payroll.fixedData && m_empNo > 0)
            m_payroll.fixedData(m_empNo);
    });
    connect(m_payAnal, &QPushButton::clicked, this, [this] {
        if (m_payroll.analysis && m_empNo > 0)
            m_payroll.analysis(m_empNo, frequencyCode(m_frq->currentText()));
    });
    connect(m_payslips, &QPushButton::clicked, this, [this] {
        if (m_payroll.payslips && m_empNo > 0)
            m_payroll.payslips(m_empNo, frequencyCode(m_frq->currentText()));
    });
    connect(m_find, &QPushButton::clicked, this, &EmployeeWindow::btnFindClick);
    connect(m_ok, &QPushButton::clicked, this, &EmployeeWindow::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &EmployeeWindow::btnCancelClick);

    // Field exits and entries.
    connect(m_empNoBox, &QLineEdit::editingFinished, this, &EmployeeWindow::empNoExit);
    connect(m_text["IDno"], &QLineEdit::editingFinished, this, &EmployeeWindow::IDnoExit);
    connect(m_text["IDno"], &QLineEdit::textEdited, this, [this](const QString& t) {
        QLineEdit* e = m_text["IDno"];
        if (t != t.toUpper()) {
            const int at = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(at);
        }
    });
    connect(m_dates["DOB"], &QLineEdit::editingFinished, this, &EmployeeWindow::DOBExit);
    connect(m_dates["DOE"], &QLineEdit::editingFinished, this, &EmployeeWindow::DOEExit);
    connect(m_dates["DOT"], &QLineEdit::editingFinished, this, &EmployeeWindow::DOTExit);
    connect(m_text["BadgeNo"], &QLineEdit::editingFinished, this, &EmployeeWindow::badgeNoExit);
    connect(m_text["NINo"], &QLineEdit::editingFinished, this, &EmployeeWindow::NINoExit);
    for (QWidget* w : {static_cast<QWidget*>(m_dates["DOE"]), static_cast<QWidget*>(m_dates["DOT"]),
                       static_cast<QWidget*>(m_aSal), static_cast<QWidget*>(m_annSal), static_cast<QWidget*>(m_monthly),
                       static_cast<QWidget*>(m_weekly), static_cast<QWidget*>(m_hourly),
                       static_cast<QWidget*>(m_money["PrevEmol"]), static_cast<QWidget*>(m_money["PrevTax"])})
        w->installEventFilter(this);

    resize(1000, 690);
}

QWidget* EmployeeWindow::buildPersonal()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPersonal"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);

    auto* identity = groupBox(QStringLiteral("Identity"), page);
    auto* fi = formOf(identity);
    for (const TextSpec& s : kIdentity) {
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(s.column), s.length, identity);
        m_text[QLatin1String(s.column)] = e;
        fi->addRow(QLatin1String(s.caption), e);
        if (QLatin1String(s.column) == u"IDno")
            fi->addRow(QStringLiteral("Date Of Birth"), dateBox(QStringLiteral("DOB"), identity));
    }
    m_sex = list(QStringLiteral("cmbSex"), {QString(), QStringLiteral("Male"), QStringLiteral("Female")}, identity);
    m_status = list(QStringLiteral("cmbStatus"),
                    {QString(), QStringLiteral("Single"), QStringLiteral("Married"), QStringLiteral("Divorced"),
                     QStringLiteral("Separated")},
                    identity);
    fi->addRow(QStringLiteral("Gender"), m_sex);
    fi->addRow(QStringLiteral("Civil Status"), m_status);

    auto* spouse = groupBox(QStringLiteral("Spouse"), page);
    auto* fs = formOf(spouse);
    for (const TextSpec& s : kSpouse) {
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(s.column), s.length, spouse);
        m_text[QLatin1String(s.column)] = e;
        fs->addRow(QLatin1String(s.caption), e);
    }

    auto* address = groupBox(QStringLiteral("Address"), page);
    auto* fa = formOf(address);
    for (const TextSpec& s : kAddress) {
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(s.column), s.length, address);
        m_text[QLatin1String(s.column)] = e;
        fa->addRow(QLatin1String(s.caption), e);
    }
    auto* contact = groupBox(QStringLiteral("Contact"), page);
    auto* fc = formOf(contact);
    for (const TextSpec& s : kContact) {
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(s.column), s.length, contact);
        m_text[QLatin1String(s.column)] = e;
        fc->addRow(QLatin1String(s.caption), e);
    }
    grid->addWidget(identity, 0, 0);
    grid->addWidget(spouse, 1, 0);
    grid->addWidget(address, 0, 1);
    grid->addWidget(contact, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* EmployeeWindow::buildEmployment()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsEmployment"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(12);

    // Employment.
    auto* job = groupBox(QStringLiteral("Employment"), page);
    auto* fj = formOf(job);
    QLineEdit* pos = line(QStringLiteral("edtEmpPos"), 40, job);
    m_text[QStringLiteral("EmpPos")] = pos;
    fj->addRow(QStringLiteral("Position"), pos);
    m_typ = list(QStringLiteral("cmbTypId"), {}, job);
    fj->addRow(QStringLiteral("Employment Type"), m_typ);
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
    m_sec = list(QStringLiteral("cmbSecId"), {}, job);
    m_dep = list(QStringLiteral("cmbDepId"), {}, job);
    auto [secRow, secBtn] = withButton(m_sec, "btnSections");
    auto [depRow, depBtn] = withButton(m_dep, "btnDepts");
    m_btnSections = secBtn;
    m_btnDepts = depBtn;
    fj->addRow(QStringLiteral("Section"), secRow);
    fj->addRow(QStringLiteral("Department"), depRow);
    m_frq = list(QStringLiteral("cmbFRQ"),
                 {QString(), QStringLiteral("Monthly"), QStringLiteral("Fortnightly"), QStringLiteral("Weekly"),
                  QStringLiteral("4-Weekly")},
                 job);
    fj->addRow(QStringLiteral("Payroll Frequency"), m_frq);
    m_terms = list(QStringLiteral("cmbEmpTerms"),
                   {QString(), QStringLiteral("Definite"), QStringLiteral("Indefinite"), QStringLiteral("Casual")}, job);
    fj->addRow(QStringLiteral("Terms"), m_terms);
    m_weekHours = new QDoubleSpinBox(job);
    m_weekHours->setObjectName(QStringLiteral("edtWeekHours"));
    m_weekHours->setRange(0, 168);
    m_weekHours->setDecimals(2);
    m_weekHours->setMaximumWidth(100);
    connect(m_weekHours, &QDoubleSpinBox::valueChanged, this, [this] {
        markDirty();
        showDerivedPay();
    });
    fj->addRow(QStringLiteral("Weekly Hours"), m_weekHours);
    m_badgePanel = new QWidget(job);
    m_badgePanel->setObjectName(QStringLiteral("pnlBadge"));
    auto* bl = new QHBoxLayout(m_badgePanel);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Punch Card No."), m_badgePanel));
    QLineEdit* badge = line(QStringLiteral("edtBadgeNo"), 20, m_badgePanel);
    badge->setMaximumWidth(120);
    m_text[QStringLiteral("BadgeNo")] = badge;
    bl->addWidget(badge);
    bl->addStretch();
    fj->addRow(m_badgePanel);
    m_badgePanel->setVisible(false);

    auto* dates = groupBox(QStringLiteral("Dates"), page);
    auto* fd = formOf(dates);
    fd->addRow(QStringLiteral("Engagement Date"), dateBox(QStringLiteral("DOE"), dates));
    fd->addRow(QStringLiteral("Actual Termination Date"), dateBox(QStringLiteral("DOT"), dates));
    fd->addRow(QStringLiteral("Probation Expiry Date"), dateBox(QStringLiteral("ProbExp"), dates));
    fd->addRow(QStringLiteral("Contract Termination Date"), dateBox(QStringLiteral("ContractExp"), dates));
    fd->addRow(QStringLiteral("Work Permit Expiry"), dateBox(QStringLiteral("PermitExp"), dates));

    // Tax.
    auto* tax = groupBox(QStringLiteral("Tax"), page);
    auto* ft = formOf(tax);
    // The tax computations: the known ones and any other the rate tables hold.
    QStringList taxStats{QString(), QStringLiteral("Single"), QStringLiteral("Married")};
    try {
        taxStats = payroll::fssStatusChoices(m_db);
    } catch (const db::DbError&) {
        // The two computations of old.
    }
    m_taxStat = list(QStringLiteral("cmbTaxStat"), taxStats, tax);
    m_lblTaxStat = new QLabel(QStringLiteral("FSS Status"), tax);
    m_lblTaxStat->setObjectName(QStringLiteral("lblTaxStat"));
    ft->addRow(m_lblTaxStat, m_taxStat);
    m_taxRate = new QSpinBox(tax);
    m_taxRate->setObjectName(QStringLiteral("spnTaxRate"));
    m_taxRate->setRange(0, 100);
    m_taxRate->setSuffix(QStringLiteral(" %"));
    m_taxRate->setMaximumWidth(90);
    connect(m_taxRate, &QSpinBox::valueChanged, this, &EmployeeWindow::markDirty);
    m_lblTaxRate = new QLabel(QStringLiteral("Fixed Tax Rate"), tax);
    m_lblTaxRate->setObjectName(QStringLiteral("lblTaxRate"));
    auto* rateRow = new QWidget(tax);
    auto* rr = new QHBoxLayout(rateRow);
    rr->setContentsMargins(0, 0, 0, 0);
    rr->addWidget(m_taxRate);
    QCheckBox* enforce = tick(QStringLiteral("EnforcePTT"), QStringLiteral("Enforce Tax Rate"), rateRow);
    connect(enforce, &QCheckBox::clicked, this, &EmployeeWindow::enforcePTTClick);
    rr->addWidget(enforce);
    rr->addStretch();
    ft->addRow(m_lblTaxRate, rateRow);
    m_arrearsRate = new QSpinBox(tax);
    m_arrearsRate->setObjectName(QStringLiteral("spnArrearsTaxRate"));
    m_arrearsRate->setRange(0, 100);
    m_arrearsRate->setSuffix(QStringLiteral(" %"));
    m_arrearsRate->setMaximumWidth(90);
    connect(m_arrearsRate, &QSpinBox::valueChanged, this, &EmployeeWindow::markDirty);
    ft->addRow(QStringLiteral("ArrearsTax Rate"), m_arrearsRate);
    auto money = [&](const char* column, QWidget* parent) {
        QLineEdit* e = amountBox(QStringLiteral("edt") + QLatin1String(column), parent);
        m_money[QLatin1String(column)] = e;
        return e;
    };
    ft->addRow(QStringLiteral("ArrearsTax Amt"), money("ArrearsTaxAmt", tax));
    m_lblPrevEmol = new QLabel(QStringLiteral("Prev. Emoluments"), tax);
    m_lblPrevEmol->setObjectName(QStringLiteral("lblPrevEmol"));
    ft->addRow(m_lblPrevEmol, money("PrevEmol", tax));
    m_lblPrevTax = new QLabel(QStringLiteral("Prev. Tax"), tax);
    m_lblPrevTax->setObjectName(QStringLiteral("lblPrevTax"));
    ft->addRow(m_lblPrevTax, money("PrevTax", tax));
    ft->addRow(QStringLiteral("FSS Exemption"), money("FSSEXAMT", tax));

    // N.I. and processing options.
    auto* opts = groupBox(QStringLiteral("N.I. and Processing"), page);
    auto* fo = new QGridLayout(opts);
    fo->addWidget(tick(QStringLiteral("PayBon"), QStringLiteral("has Bonuses"), opts), 0, 0);
    fo->addWidget(tick(QStringLiteral("PayNI"), QStringLiteral("Pays N.I"), opts), 0, 1);
    fo->addWidget(tick(QStringLiteral("PayTax"), QStringLiteral("Pays Tax"), opts), 0, 2);
    fo->addWidget(tick(QStringLiteral("PaySat"), QStringLiteral("Paid Saturdays"), opts), 1, 0);
    fo->addWidget(tick(QStringLiteral("PaySun"), QStringLiteral("Paid Sundays"), opts), 1, 1);
    fo->addWidget(tick(QStringLiteral("IsDirector"), QStringLiteral("Is a Director"), opts), 1, 2);
    fo->addWidget(tick(QStringLiteral("EnforceNIC"), QStringLiteral("Enforce 10% N.I. Rate (for Category B Employees Only)"), opts),
                  2, 0, 1, 3);
    fo->addWidget(tick(QStringLiteral("DONotPayLve"), QStringLiteral("Do Not Pay Leave on Process"), opts), 3, 0, 1, 3);
    auto* fo2 = new QFormLayout;
    fo2->setLabelAlignment(Qt::AlignRight);
    fo2->addRow(QStringLiteral("Self Employed N.I."), money("NiRate", opts));
    fo2->addRow(QStringLiteral("Default Commission Rate"), money("defComRate", opts));
    fo2->addRow(QStringLiteral("Default O/T Rate"), money("defOTRate", opts));
    fo->addLayout(fo2, 4, 0, 1, 3);

    // Salary panel.
    m_salaryPanel = groupBox(QStringLiteral("Annual Salary"), page);
    m_salaryPanel->setObjectName(QStringLiteral("pnlSalary"));
    auto* sp = new QVBoxLayout(m_salaryPanel);
    m_salaryBoxes = new QWidget(m_salaryPanel);
    auto* fsal = new QFormLayout(m_salaryBoxes);
    fsal->setContentsMargins(0, 0, 0, 0);
    fsal->setLabelAlignment(Qt::AlignRight);
    m_aSal = amountBox(QStringLiteral("edtASal"), m_salaryBoxes);
    connect(m_aSal, &QLineEdit::textChanged, this, &EmployeeWindow::showDerivedPay);
    m_annSal = amountBox(QStringLiteral("edtAnnSal"), m_salaryBoxes);
    m_annSal->setReadOnly(true);
    m_annSal->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    auto* salRow = new QWidget(m_salaryBoxes);
    auto* sr = new QHBoxLayout(salRow);
    sr->setContentsMargins(0, 0, 0, 0);
    sr->addWidget(m_aSal);
    sr->addWidget(m_annSal);
    sr->addStretch();
    fsal->addRow(QStringLiteral("Annual Salary"), salRow);
    m_monthly = amountBox(QStringLiteral("edtMonthly"), m_salaryBoxes);
    m_weekly = amountBox(QStringLiteral("edtWeekly"), m_salaryBoxes);
    m_hourly = amountBox(QStringLiteral("edtHourly"), m_salaryBoxes);
    for (QLineEdit* e : {m_monthly, m_weekly, m_hourly}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    }
    fsal->addRow(QStringLiteral("Monthly"), m_monthly);
    fsal->addRow(QStringLiteral("Weekly"), m_weekly);
    fsal->addRow(QStringLiteral("Hourly"), m_hourly);
    sp->addWidget(m_salaryBoxes);
    m_salaryCover = new QLabel(QStringLiteral("Salary details are not available to this user."), m_salaryPanel);
    m_salaryCover->setObjectName(QStringLiteral("lblSalaryCover"));
    m_salaryCover->setAlignment(Qt::AlignCenter);
    m_salaryCover->setWordWrap(true);
    m_salaryCover->setMinimumHeight(110);
    m_salaryCover->setStyleSheet(QStringLiteral("background-color: #d9d9d9; color: #555555; border: 1px solid #aaaaaa;"));
    m_salaryCover->setVisible(false);
    sp->addWidget(m_salaryCover);

    grid->addWidget(job, 0, 0);
    grid->addWidget(dates, 1, 0);
    grid->addWidget(tax, 0, 1);
    grid->addWidget(m_salaryPanel, 1, 1);
    grid->addWidget(opts, 0, 2, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);

    connect(m_typ, &QComboBox::activated, this, [this] { applyEmphasis(true); });
    connect(m_frq, &QComboBox::activated, this, [this] {
        if (m_mode == EmpMode::Edit) {
            DOEExit();
            DOTExit();
        }
    });
    connect(m_btnSections, &QPushButton::clicked, this, [this] {
        SectionsWindow w(m_db, this);
        w.exec();
        reloadLookupsKeeping();
    });
    connect(m_btnDepts, &QPushButton::clicked, this, [this] {
        DepartmentsWindow w(m_db, this);
        w.exec();
        reloadLookupsKeeping();
    });
    return page;
}

QWidget* EmployeeWindow::buildSalaryHistory()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSalHist"));
    auto* box = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_changeSal = new QPushButton(QStringLiteral("Change Annual Salary"), page);
    m_changeSal->setObjectName(QStringLiteral("btnChangeSal"));
    m_changeSal->setAutoDefault(false);
    connect(m_changeSal, &QPushButton::clicked, this, &EmployeeWindow::btnChangeSalClick);
    top->addWidget(m_changeSal);
    top->addStretch();
    box->addLayout(top);
    m_salGrid = new QTableWidget(0, 2, page);
    m_salGrid->setObjectName(QStringLiteral("grdSalaries"));
    m_salGrid->setHorizontalHeaderLabels({QStringLiteral("Effective Date"), QStringLiteral("Annual Salary")});
    m_salGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_salGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_salGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_salGrid->verticalHeader()->setVisible(false);
    m_salGrid->setColumnWidth(0, 140);
    m_salGrid->setColumnWidth(1, 160);
    m_salGrid->setMaximumWidth(340);
    m_salGrid->horizontalHeader()->setStretchLastSection(true);
    m_salGrid->setAlternatingRowColors(true);
    connect(m_salGrid, &QTableWidget::currentCellChanged, this, [this] { salaryRowChosen(); });
    auto* mid = new QHBoxLayout;
    mid->addWidget(m_salGrid, 0);
    auto* strip = new QGroupBox(QStringLiteral("Salary Row"), page);
    auto* fs = formOf(strip);
    m_salDate = new DateBox(QStringLiteral("dteEDate"), strip);
    m_salDate->setMinimumWidth(130);
    m_salDate->setMaximumWidth(150);
    m_salAmount = new QLineEdit(strip);
    m_salAmount->setObjectName(QStringLiteral("edtSalAmount"));
    m_salAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_salAmount->setMaximumWidth(140);
    fs->addRow(QStringLiteral("Effective Date"), m_salDate);
    fs->addRow(QStringLiteral("Annual Salary"), m_salAmount);
    connect(m_salDate, &QLineEdit::textEdited, this, &EmployeeWindow::salaryTyped);
    connect(m_salAmount, &QLineEdit::textEdited, this, &EmployeeWindow::salaryTyped);
    mid->addWidget(strip, 0, Qt::AlignTop);
    mid->addStretch();
    box->addLayout(mid, 1);
    return page;
}

QWidget* EmployeeWindow::buildDirectCredits()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDirectCredits"));
    auto* box = new QVBoxLayout(page);
    auto* g = groupBox(QStringLiteral("Direct Credits"), page);
    auto* f = formOf(g);
    for (const TextSpec& s : kBank) {
        QLineEdit* e = line(QStringLiteral("edt") + QLatin1String(s.column), s.length, g);
        e->setMaximumWidth(320);
        m_text[QLatin1String(s.column)] = e;
        f->addRow(QLatin1String(s.caption), e);
    }
    box->addWidget(g);
    box->addStretch();
    return page;
}

QWidget* EmployeeWindow::buildAddInfo()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAddInfo"));
    auto* box = new QVBoxLayout(page);
    auto* cols = new QHBoxLayout;
    auto* left = groupBox(QStringLiteral("Next of Kin and Health"), page);
    auto* right = groupBox(QStringLiteral("Background"), page);
    auto* fl = formOf(left);
    auto* fr = formOf(right);
    int i = 0;
    for (const TextSpec& s : kAddInfo) {
        QGroupBox* g = i < 7 ? left : right;
        auto* e = new QLineEdit(g);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(s.column));
        e->setMaxLength(s.length);
        connect(e, &QLineEdit::textEdited, this, [this] { setAddInfoDirty(true); });
        (i < 7 ? fl : fr)->addRow(QLatin1String(s.caption), e);
        m_addInfo[QLatin1String(s.column)] = e;
        ++i;
    }
    cols->addWidget(left, 1);
    cols->addWidget(right, 1);
    box->addLayout(cols);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_addInfoSave = new QPushButton(QStringLiteral("Save"), page);
    m_addInfoSave->setObjectName(QStringLiteral("btnAddInfoSave"));
    m_addInfoCancel = new QPushButton(QStringLiteral("Cancel"), page);
    m_addInfoCancel->setObjectName(QStringLiteral("btnAddInfoCancel"));
    for (QPushButton* b : {m_addInfoSave, m_addInfoCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_addInfoSave, &QPushButton::clicked, this, &EmployeeWindow::btnAddInfoSaveClick);
    connect(m_addInfoCancel, &QPushButton::clicked, this, &EmployeeWindow::btnAddInfoCancelClick);
    box->addLayout(buttons);
    box->addStretch();
    return page;
}

QWidget* EmployeeWindow::buildNotes()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsNotes"));
    auto* box = new QHBoxLayout(page);
    m_noteTree = new QTreeWidget(page);
    m_noteTree->setObjectName(QStringLiteral("tvNotes"));
    m_noteTree->setHeaderLabel(QStringLiteral("Notes"));
    m_noteTree->setMinimumWidth(220);
    m_noteTree->setMaximumWidth(280);
    // Choosing a node whose text is a number (by mouse or keys) makes that note current.
    connect(m_noteTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        bool isId = false;
        const int id = item ? item->text(0).toInt(&isId) : 0;
        if (isId && m_noteEditing == 0 && id != m_noteId)
            showNote(id);
    });
    box->addWidget(m_noteTree);

    auto* right = new QVBoxLayout;
    auto* g = groupBox(QStringLiteral("Note"), page);
    auto* f = formOf(g);
    m_noteType = new QComboBox(g);
    m_noteType->setObjectName(QStringLiteral("cmbNoteType"));
    for (const char* t : kNoteTypes)
        m_noteType->addItem(QLatin1String(t));
    m_noteType->setMaximumWidth(200);
    f->addRow(QStringLiteral("Note Type"), m_noteType);
    m_noteDate = new DateBox(QStringLiteral("dteNDate"), g);
    m_noteDate->setMinimumWidth(130);
    m_noteDate->setMaximumWidth(150);
    f->addRow(QStringLiteral("Date"), m_noteDate);
    for (int i = 0; i < 4; ++i) {
        m_noteLines[i] = new QLineEdit(g);
        m_noteLines[i]->setObjectName(QStringLiteral("edtLine%1").arg(i + 1));
        m_noteLines[i]->setMaxLength(250);
        f->addRow(i == 0 ? QStringLiteral("Note") : QString(), m_noteLines[i]);
    }
    auto* doc = new QWidget(g);
    auto* dl = new QHBoxLayout(doc);
    dl->setContentsMargins(0, 0, 0, 0);
    m_docPath = new QLineEdit(doc);
    m_docPath->setObjectName(QStringLiteral("edtDocPath"));
    m_docPath->setMaxLength(255);
    m_docPick = new QPushButton(QStringLiteral("..."), doc);
    m_docPick->setObjectName(QStringLiteral("btnDocPath"));
    m_docPick->setFixedWidth(30);
    m_viewDoc = new QPushButton(QStringLiteral("View Document"), doc);
    m_viewDoc->setObjectName(QStringLiteral("btnViewDoc"));
    dl->addWidget(m_docPath, 1);
    dl->addWidget(m_docPick);
    dl->addWidget(m_viewDoc);
    f->addRow(QStringLiteral("Document"), doc);
    right->addWidget(g);
    auto* buttons = new QHBoxLayout;
    auto nb = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QLatin1String(caption), page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    nb(m_noteAdd, "btnNoteAdd", "Add");
    nb(m_noteEdit, "btnNoteEdit", "Edit");
    nb(m_noteSave, "btnNoteSave", "Save");
    nb(m_noteCancel, "btnNoteCancel", "Cancel");
    nb(m_noteDelete, "btnNoteDelete", "Delete");
    buttons->addStretch();
    nb(m_notePrint, "btnNotePrint", "Print Note");
    right->addLayout(buttons);
    right->addStretch();
    box->addLayout(right, 1);

    connect(m_noteAdd, &QPushButton::clicked, this, &EmployeeWindow::btnNoteAddClick);
    connect(m_noteEdit, &QPushButton::clicked, this, &EmployeeWindow::btnNoteEditClick);
    connect(m_noteSave, &QPushButton::clicked, this, &EmployeeWindow::btnNoteSaveClick);
    connect(m_noteCancel, &QPushButton::clicked, this, &EmployeeWindow::btnNoteCancelClick);
    connect(m_noteDelete, &QPushButton::clicked, this, &EmployeeWindow::btnNoteDeleteClick);
    connect(m_notePrint, &QPushButton::clicked, this, &EmployeeWindow::btnNotePrintClick);
    connect(m_viewDoc, &QPushButton::clicked, this, &EmployeeWindow::btnViewDocClick);
    connect(m_docPick, &QPushButton::clicked, this, &EmployeeWindow::btnDocPathClick);
    return page;
}

QWidget* EmployeeWindow::buildTraining()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTraining"));
    auto* box = new QVBoxLayout(page);
    m_trainGrid = new QTableWidget(0, 6, page);
    m_trainGrid->setObjectName(QStringLiteral("grdTraining"));
    m_trainGrid->setHorizontalHeaderLabels({QStringLiteral("Course Title"), QStringLiteral("Description"),
                                            QStringLiteral("Started"), QStringLiteral("Ended"), QStringLiteral("Results"),
                                            QStringLiteral("Remarks")});
    m_trainGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_trainGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_trainGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_trainGrid->verticalHeader()->setVisible(false);
    m_trainGrid->horizontalHeader()->setStretchLastSection(true);
    m_trainGrid->setAlternatingRowColors(true);
    for (int c = 0; c < 6; ++c)
        m_trainGrid->setColumnWidth(c, c < 2 ? 180 : 110);
    box->addWidget(m_trainGrid, 1);
    auto* buttons = new QHBoxLayout;
    auto tb = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QLatin1String(caption), page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    tb(m_trainAdd, "btnTrainAdd", "Add");
    tb(m_trainEdit, "btnTrainEdit", "Edit");
    tb(m_trainDelete, "btnTrainDelete", "Delete");
    buttons->addStretch();
    tb(m_courses, "btnCourseCodes", "Course Codes");
    box->addLayout(buttons);
    connect(m_trainAdd, &QPushButton::clicked, this, &EmployeeWindow::btnTrainAddClick);
    connect(m_trainEdit, &QPushButton::clicked, this, &EmployeeWindow::btnTrainEditClick);
    connect(m_trainGrid, &QTableWidget::cellDoubleClicked, this, &EmployeeWindow::btnTrainEditClick);
    connect(m_trainDelete, &QPushButton::clicked, this, &EmployeeWindow::btnTrainDeleteClick);
    connect(m_courses, &QPushButton::clicked, this, &EmployeeWindow::btnCourseCodesClick);
    return page;
}

QWidget* EmployeeWindow::buildCert()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCert"));
    auto* box = new QVBoxLayout(page);
    m_cert = new RecordGrid(QStringLiteral("grdCert"),
                            {{QStringLiteral("Acquired"), QStringLiteral("edtAccdate"), true, 0, 110},
                             {QStringLiteral("Certification"), QStringLiteral("edtCertif"), false, 75, 320},
                             {QStringLiteral("Licence"), QStringLiteral("edtLicense"), false, 50, 200}},
                            page);
    m_cert->autoEdit = true;
    m_cert->deleteQuestion = QStringLiteral("Confirm Delete ?");
    m_cert->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                        DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Edit, DbNavigator::Post,
                        DbNavigator::Cancel});
    m_cert->load = [this] {
        std::vector<GridRow> rows;
        if (m_empNo >= 0)
            for (const Certification& c : m_hr.certifications(m_empNo))
                rows.push_back({c.id, {Format::date(c.accDate), c.certif, c.license}});
        return rows;
    };
    m_cert->post = [this](const GridRow& row, bool inserting) -> QVariant {
        Certification c{inserting ? 0 : row.key.toInt(), m_empNo, Format::parseDate(row.cells[0]).value_or(QDate()),
                        row.cells[1], row.cells[2]};
        return m_hr.saveCertification(c);
    };
    m_cert->remove = [this](const GridRow& row) { m_hr.deleteCertification(row.key.toInt()); };
    connect(m_cert, &RecordGrid::stateChanged, this, &EmployeeWindow::updateControls);
    box->addWidget(m_cert);
    return page;
}

QWidget* EmployeeWindow::buildSkills()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSkills"));
    auto* box = new QVBoxLayout(page);
    m_skills = new RecordGrid(QStringLiteral("grdSkills"),
                              {{QStringLiteral("Skill"), QStringLiteral("edtSkill"), false, 50, 260},
                               {QStringLiteral("Remarks"), QStringLiteral("edtSkillRemarks"), false, 150, 400}},
                              page);
    m_skills->autoEdit = true;
    m_skills->deleteQuestion = QStringLiteral("Confirm Delete ?");
    m_skills->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                          DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Edit, DbNavigator::Post,
                          DbNavigator::Cancel});
    m_skills->load = [this] {
        std::vector<GridRow> rows;
        if (m_empNo >= 0)
            for (const Skill& s : m_hr.skills(m_empNo))
                rows.push_back({s.id, {s.skill, s.remarks}});
        return rows;
    };
    m_skills->post = [this](const GridRow& row, bool inserting) -> QVariant {
        return m_hr.saveSkill({inserting ? 0 : row.key.toInt(), m_empNo, row.cells[0], row.cells[1]});
    };
    m_skills->remove = [this](const GridRow& row) { m_hr.deleteSkill(row.key.toInt()); };
    connect(m_skills, &RecordGrid::stateChanged, this, &EmployeeWindow::updateControls);
    box->addWidget(m_skills);
    return page;
}

// ============================================================ rights, modes

void EmployeeWindow::applyRights()
{
    const bool hideSalary = m_rights.salaryRestricted;
    m_salaryBoxes->setVisible(!hideSalary);
    m_salaryCover->setVisible(hideSalary);
    for (QLineEdit* e : {m_aSal, m_annSal, m_monthly, m_weekly, m_hourly, m_money["PrevEmol"], m_money["PrevTax"]}) {
        if (hideSalary) {
            e->clear();
            e->setReadOnly(true);
            e->setStyleSheet(QStringLiteral("background-color: #d9d9d9;"));
        }
    }
    for (QPushButton* b : {m_fringe, m_fixed, m_payAnal, m_payslips})
        b->setVisible(!hideSalary);
    m_pages->setTabVisible(m_pages->indexOf(m_tsSalHist), !hideSalary && m_mode != EmpMode::Insert);
}

void EmployeeWindow::setPayrollWindows(PayrollWindows windows)
{
    m_payroll = std::move(windows);
    applyMode();
}

void EmployeeWindow::loadLookups()
{
    // All three are read before any list is touched: a failed read leaves
    // the lists (and their selections) as they were.
    auto types = m_repo.employmentTypes();
    const auto sections = m_repo.sections();
    const auto departments = m_repo.departments();
    m_types = std::move(types);
    const auto fill = [](QComboBox* c, const std::vector<LookupRow>& rows) {
        c->clear();
        c->addItem(QString());
        for (const LookupRow& r : rows)
            c->addItem(r.text, r.id);
    };
    fill(m_typ, m_types);
    fill(m_sec, sections);
    fill(m_dep, departments);
}

void EmployeeWindow::reloadLookupsKeeping()
{
    // The maintenance windows may rename, add or delete rows: the lists are
    // read again and each selection is found again by its id. Only a
    // selection whose row is gone changes (to empty), and only that is an edit.
    const auto typ = comboData(m_typ), sec = comboData(m_sec), dep = comboData(m_dep);
    try {
        loadLookups();
    } catch (const db::DbError& e) {
        showError(e);
        return;  // the lists were left as they were
    }
    bool lost = false;
    const auto restore = [&lost](QComboBox* c, const std::optional<int>& id) {
        setComboData(c, id);
        if (id && comboData(c) != id)
            lost = true;
    };
    const bool wasLoading = m_loading;
    m_loading = true;
    restore(m_typ, typ);
    restore(m_sec, sec);
    restore(m_dep, dep);
    m_loading = wasLoading;
    if (comboData(m_typ) != typ)
        applyEmphasis(false);
    if (lost)
        markDirty();
}

bool EmployeeWindow::prepare(EmpMode mode, int empNo)
{
    int chosen = empNo;
    if (mode != EmpMode::Insert && chosen < 0) {
        chosen = m_search(this, QString::fromLatin1(kEmployeeSearchSelect),
                          QStringLiteral("empno"));
        if (chosen < 0)
            return false;
    }
    m_mode = mode;
    try {
        loadLookups();
        if (mode == EmpMode::Insert) {
            setWindowTitle(QStringLiteral("Inserting a New Employee"));
            newEmployee();
        } else {
            setWindowTitle(mode == EmpMode::Edit ? QStringLiteral("Editing an Employee") : QStringLiteral("Viewing an Employee"));
            if (!m_repo.ref(chosen)) {
                prompter().error(QStringLiteral("Employee No. %1 not found !").arg(chosen));
                return false;
            }
            loadEmployee(chosen);
        }
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    applyMode();
    m_page = 0;
    {
        QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_tsPersonal);
    }
    m_badgePanel->setVisible(!m_attendType.isEmpty());
    m_menu->setVisible(m_attendType.toLower() == u"spica");
    updateControls();
    return true;
}

void EmployeeWindow::showEmployee(EmpMode mode, int empNo)
{
    if (!prepare(mode, empNo))
        return;
    if (!isVisible())
        exec();
}

void EmployeeWindow::applyMode()
{
    const bool insert = m_mode == EmpMode::Insert;
    const bool view = m_mode == EmpMode::View;
    const bool editable = !view;
    for (auto& [column, e] : m_text) {
        const bool bank = column == u"Bank" || column == u"BankAcName" || column == u"BankAcNo";
        setEditable(e, editable && !(bank && m_rights.directCreditRestricted));
    }
    for (auto& [column, e] : m_money) {
        const bool salary = column == u"PrevEmol" || column == u"PrevTax";
        setEditable(e, editable && !(salary && m_rights.salaryRestricted));
    }
    for (auto& [column, d] : m_dates)
        setEditable(d, editable);
    for (auto& [column, t] : m_ticks)
        setEditable(t, editable);
    for (QWidget* w : std::initializer_list<QWidget*>{m_sex, m_status, m_typ, m_sec, m_dep, m_taxStat, m_terms, m_taxRate,
                                                      m_arrearsRate, m_weekHours, m_btnSections, m_btnDepts})
        setEditable(w, editable);
    setEditable(m_empNoBox, insert);
    setEditable(m_frq, insert);
    m_aSal->setVisible(insert);
    m_annSal->setVisible(!insert);
    m_aSal->setReadOnly(m_rights.salaryRestricted);
    m_find->setEnabled(!insert);
    m_cancel->setEnabled(!view);
    m_changeSal->setEnabled(m_mode == EmpMode::Edit && !m_rights.salaryRestricted);
    for (QWidget* p : {m_tsDirect, m_tsAddInfo, m_tsNotes, m_tsSkills, m_tsCert, m_tsTraining})
        m_pages->setTabVisible(m_pages->indexOf(p), !insert);
    m_pages->setTabVisible(m_pages->indexOf(m_tsSalHist), !insert && !m_rights.salaryRestricted);
    m_fringe->setEnabled(!insert && bool(m_payroll.fringeBenefits));
    m_fixed->setEnabled(!insert && bool(m_payroll.fixedData));
    m_payslips->setEnabled(!insert && bool(m_payroll.payslips));
    m_payAnal->setEnabled(!insert && bool(m_payroll.analysis));
    m_cert->setReadOnly(view);
    m_skills->setReadOnly(view);
    for (auto& [column, e] : m_addInfo)
        e->setReadOnly(view);
    applyEmphasis(false);
    enableDateBoxes();
}

void EmployeeWindow::applyEmphasis(bool userChange)
{
    const QString typeName = m_typ->currentText();
    const TypeEmphasis e = typeEmphasis(typeName, m_ticks["EnforcePTT"]->isChecked());
    setStressed(m_lblTaxStat, !e.fixedRateStressed);
    setStressed(m_lblPrevEmol, !e.fixedRateStressed);
    setStressed(m_lblPrevTax, !e.fixedRateStressed);
    setStressed(m_lblTaxRate, e.fixedRateStressed);
    const bool editable = m_mode != EmpMode::View;
    m_ticks["EnforcePTT"]->setEnabled(editable && e.enforcePttEnabled);
    QCheckBox* nic = m_ticks["EnforceNIC"];
    nic->setEnabled(editable && e.enforceNicEnabled);
    if (userChange && !e.enforceNicEnabled && nic->isChecked()) {
        nic->setChecked(false);
        markDirty();
    }
    if (userChange && !e.enforcePttEnabled && m_ticks["EnforcePTT"]->isChecked()) {
        m_ticks["EnforcePTT"]->setChecked(false);
        applyEmphasis(false);
        markDirty();
    }
}

void EmployeeWindow::enforcePTTClick()
{
    if (m_ticks["EnforcePTT"]->isChecked() && isVisible())
        prompter().warning(QStringLiteral(
            "This option should ONLY be used under the Guidelines  of, and if AUTHORISED by the INLAND REVENUE "
            "DEPARTMENT !\r\rDO NOT use this option to alter FSS Tax at will !\r\rFull-Time Employees should Pay Tax "
            "under the FSS rules !\r\rDISCLAIMER !! Corvane will be in no way responsible of any ABUSES !"));
    applyEmphasis(false);
}

// ================================================================== loading

void EmployeeWindow::newEmployee()
{
    m_empNo = -1;
    m_record = EmployeeRecord();
    m_finalisedUpTo = QDate();
    m_salaries.clear();
    m_pagesLoaded.clear();
    showRecord(m_record);
    m_loading = true;
    m_empNoBox->clear();
    m_aSal->setText(m_rights.salaryRestricted ? QString() : QStringLiteral("0"));
    m_loading = false;
    showSalaries();
    showDerivedPay();
    m_dirty = false;
}

void EmployeeWindow::loadEmployee(int empNo)
{
    const auto r = m_repo.load(empNo, m_rights);
    if (!r)
        return;
    m_empNo = empNo;
    m_record = *r;
    m_finalisedUpTo = m_repo.finalisedUpTo(r->frq);
    m_salaries.clear();
    if (!m_rights.salaryRestricted)
        for (const SalaryRow& s : m_repo.salaryHistory(empNo))
            m_salaries.push_back({s, Format::date(s.eDate), s.aSal ? money2(*s.aSal) : QString(), false});
    showRecord(m_record);
    m_loading = true;
    m_empNoBox->setText(formatEmpNo(empNo));
    if (!m_rights.salaryRestricted)
        m_annSal->setText(money2(m_repo.salaryInForce(empNo, QDate::currentDate())));
    m_loading = false;
    showSalaries();
    showDerivedPay();
    enableDateBoxes();
    m_dirty = false;
    // The personnel pages follow the employee; the one on screen is read now.
    m_pagesLoaded.clear();
    m_noteId = 0;
    if (m_noteEditing)
        setNoteEditing(0);
    setAddInfoDirty(false);
    if (QWidget* page = m_pages->currentWidget(); page && page != m_tsPersonal && page != m_tsEmployment)
        loadPage(page);
    updateControls();
}

void EmployeeWindow::showRecord(const EmployeeRecord& source)
{
    m_loading = true;
    EmployeeRecord r = source;
    for (auto& [column, e] : m_text)
        if (QString* v = textField(r, column))
            e->setText(*v);
    for (auto& [column, d] : m_dates)
        if (QDate* v = dateField(r, column))
            d->setDate(*v);
    for (auto& [column, e] : m_money) {
        const bool salary = column == u"PrevEmol" || column == u"PrevTax";
        if (salary && m_rights.salaryRestricted)
            e->clear();
        else if (Money* v = moneyField(r, column))
            e->setText(money2(*v));
    }
    for (auto& [column, t] : m_ticks)
        if (bool* v = tickField(r, column))
            t->setChecked(*v);
    setCombo(m_sex, r.sex);
    setCombo(m_status, r.status);
    setCombo(m_taxStat, r.taxStat);
    setCombo(m_terms, r.empTerms);
    setCombo(m_frq, frequencyCaption(r.frq));
    setComboData(m_typ, r.typId);
    setComboData(m_sec, r.secId);
    setComboData(m_dep, r.depId);
    m_taxRate->setValue(r.taxRate);
    m_arrearsRate->setValue(r.arrearsTaxRate);
    m_weekHours->setValue(r.weekHours);
    colourTerminated(r.dot.isValid());
    m_loading = false;
    applyEmphasis(false);
}

void EmployeeWindow::colourTerminated(bool terminated)
{
    const QString style = terminated ? QLatin1String(kTerminatedStyle) : QString();
    for (QLineEdit* e : {m_empNoBox, m_text["Name"], m_text["Surname"]})
        e->setStyleSheet(style);
}

void EmployeeWindow::enableDateBoxes()
{
    const bool edit = m_mode == EmpMode::Edit;
    for (const auto& [box, stored] : {std::pair{m_dates["DOE"], m_record.doe}, std::pair{m_dates["DOT"], m_record.dot}})
        box->setEnabled(!edit || dateEditable(stored, m_finalisedUpTo));
}

void EmployeeWindow::showDerivedPay()
{
    if (m_rights.salaryRestricted || m_loading)
        return;
    Money annual;
    if (m_mode == EmpMode::Insert) {
        const auto typed = Money::parse(m_aSal->text());
        if (!typed) {
            for (QLineEdit* e : {m_monthly, m_weekly, m_hourly})
                e->clear();
            return;
        }
        annual = *typed;
    } else {
        annual = Money::parse(m_annSal->text()).value_or(Money());
    }
    const DerivedPay d = derivePay(annual, m_weekHours->value());
    m_monthly->setText(money2(d.monthly));
    m_weekly->setText(money2(d.weekly));
    m_hourly->setText(money2(d.hourly));
}

// ============================================================ form <-> row

int EmployeeWindow::typedEmpNo() const
{
    bool ok = false;
    const int n = m_empNoBox->text().trimmed().toInt(&ok);
    return ok ? n : -1;
}

bool EmployeeWindow::formRecord(EmployeeRecord& r, bool quiet)
{
    r = m_record;
    auto fail = [&](QWidget* w, const QString& message) {
        if (!quiet) {
            prompter().error(message);
            w->setFocus();
        }
        return false;
    };
    if (m_mode == EmpMode::Insert) {
        const int n = typedEmpNo();
        r.empNo = n >= 0 ? std::optional<int>(n) : std::nullopt;
    }
    for (auto& [column, e] : m_text)
        if (QString* v = textField(r, column))
            *v = e->text().trimmed();
    for (auto& [column, d] : m_dates) {
        if (!d->isValidText())
            return fail(d, QStringLiteral("'%1' is not a valid date.").arg(d->text()));
        if (QDate* v = dateField(r, column))
            *v = d->date();
    }
    for (auto& [column, e] : m_money) {
        const bool salary = column == u"PrevEmol" || column == u"PrevTax";
        if (salary && m_rights.salaryRestricted)
            continue;
        const QString t = e->text().trimmed();
        const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
        if (!m)
            return fail(e, QStringLiteral("'%1' is not a valid amount.").arg(t));
        if (Money* v = moneyField(r, column))
            *v = *m;
    }
    for (auto& [column, t] : m_ticks)
        if (bool* v = tickField(r, column))
            *v = t->isChecked();
    r.sex = m_sex->currentText();
    r.status = m_status->currentText();
    r.taxStat = m_taxStat->currentText();
    r.empTerms = m_terms->currentText();
    if (m_mode == EmpMode::Insert)
        r.frq = frequencyCode(m_frq->currentText());
    r.typId = comboData(m_typ);
    r.secId = comboData(m_sec);
    r.depId = comboData(m_dep);
    r.taxRate = m_taxRate->value();
    r.arrearsTaxRate = m_arrearsRate->value();
    r.weekHours = m_weekHours->value();
    if (m_mode == EmpMode::Insert && !m_rights.salaryRestricted) {
        const QString t = m_aSal->text().trimmed();
        const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
        if (!m || m->isNegative())
            return fail(m_aSal, QStringLiteral("'%1' is not a valid amount.").arg(t));
        r.aSal = *m;
    }
    return true;
}

void EmployeeWindow::markDirty()
{
    if (m_loading || m_mode == EmpMode::View)
        return;
    if (!m_dirty) {
        m_dirty = true;
        updateControls();
    }
}

bool EmployeeWindow::salariesChanged() const
{
    return std::any_of(m_salaries.begin(), m_salaries.end(), [](const SalaryLine& s) { return s.changed; });
}

bool EmployeeWindow::hrEditing() const
{
    return m_noteEditing != 0 || m_addInfoDirty || m_cert->editing() || m_skills->editing();
}

void EmployeeWindow::updateControls()
{
    const bool busy = employeeChanged() || hrEditing() || m_mode == EmpMode::Insert;
    m_nav->setEnabled(!busy);
    m_find->setEnabled(m_mode != EmpMode::Insert && !busy);
    m_cancel->setEnabled(m_mode != EmpMode::View && m_noteEditing == 0);
    const bool haveEmp = m_empNo >= 0;
    const bool view = m_mode == EmpMode::View;
    m_noteAdd->setEnabled(haveEmp && !view && m_noteEditing == 0);
    m_noteEdit->setEnabled(haveEmp && !view && m_noteEditing == 0 && m_noteId > 0);
    m_noteDelete->setEnabled(haveEmp && !view && m_noteEditing == 0);
    m_notePrint->setEnabled(m_noteEditing == 0);
    m_noteSave->setEnabled(m_noteEditing != 0);
    m_noteCancel->setEnabled(m_noteEditing != 0);
    m_docPick->setEnabled(m_noteEditing != 0);
    m_viewDoc->setEnabled(m_noteEditing == 0 && !m_docPath->text().trimmed().isEmpty());
    m_noteType->setEnabled(m_noteEditing != 0);
    m_noteDate->setReadOnly(m_noteEditing == 0);
    m_docPath->setReadOnly(m_noteEditing == 0);
    for (QLineEdit* l : m_noteLines)
        l->setReadOnly(m_noteEditing == 0);
    m_trainAdd->setEnabled(haveEmp && !view);
    m_trainEdit->setEnabled(haveEmp && !view && m_trainGrid->currentRow() >= 0);
    m_trainDelete->setEnabled(haveEmp && !view);
    m_addInfoSave->setEnabled(m_addInfoDirty);
    m_addInfoCancel->setEnabled(m_addInfoDirty);
    const bool salEditable = m_mode == EmpMode::Edit && !m_rights.salaryRestricted && m_salGrid->currentRow() >= 0;
    m_salDate->setReadOnly(!salEditable);
    m_salAmount->setReadOnly(!salEditable);
}

// ==================================================================== saving

std::vector<SalaryRow> EmployeeWindow::salaryChanges(QString* problem) const
{
    std::vector<SalaryRow> out;
    for (const SalaryLine& s : m_salaries) {
        if (!s.changed)
            continue;
        const auto d = Format::parseDate(s.dateText);
        const auto a = Money::parse(s.amountText);
        if (!d || !a) {
            *problem = QStringLiteral("Each salary row needs an effective date (dd/mm/yyyy) and an annual salary !");
            return {};
        }
        out.push_back({s.row.id, *d, *a});
    }
    return out;
}

bool EmployeeWindow::postEmployee()
{
    EmployeeRecord r;
    if (!formRecord(r))
        return false;
    QString problem;
    std::vector<SalaryRow> salaries;
    if (!m_rights.salaryRestricted)
        salaries = salaryChanges(&problem);
    try {
        if (!problem.isEmpty())
            throw RecordError(problem);
        if (m_mode == EmpMode::Insert)
            m_repo.insert(r, m_rights);
        else
            m_repo.update(r, m_rights, salaries);
    } catch (const std::exception& e) {
        QString message;
        if (const auto* re = dynamic_cast<const RecordError*>(&e))
            message = re->message();
        else if (const auto* de = dynamic_cast<const db::DbError*>(&e))
            message = de->message();
        else
            message = QString::fromStdString(e.what());
        // OK goes back to the window with everything typed (Retry); Cancel
        // runs the window's Cancel.
        if (prompter().ask(MessageKind::Error, message, Buttons::OkCancel, QStringLiteral("Retry")) == Answer::Cancel)
            btnCancelClick();
        return false;
    }
    m_dirty = false;
    if (m_mode == EmpMode::Insert) {
        m_empNo = *r.empNo;
    } else {
        loadEmployee(*r.empNo);
    }
    updateControls();
    return true;
}

bool EmployeeWindow::postSalaries()
{
    QString problem;
    const std::vector<SalaryRow> rows = salaryChanges(&problem);
    try {
        if (!problem.isEmpty())
            throw RecordError(problem);
        m_repo.saveSalaries(m_empNo, m_rights, rows);
    } catch (const RecordError& e) {
        showError(e);
        return false;
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    // The rows are stored: read them back as they now stand.
    m_salaries.clear();
    try {
        for (const SalaryRow& s : m_repo.salaryHistory(m_empNo))
            m_salaries.push_back({s, Format::date(s.eDate), s.aSal ? money2(*s.aSal) : QString(), false});
    } catch (const db::DbError& e) {
        showError(e);
    }
    showSalaries();
    return true;
}

void EmployeeWindow::discardChanges()
{
    m_dirty = false;
    if (m_mode == EmpMode::Insert)
        newEmployee();
    else if (m_empNo >= 0)
        loadEmployee(m_empNo);
    updateControls();
}

void EmployeeWindow::closeWindow(int result)
{
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

void EmployeeWindow::btnOKClick()
{
    if (m_mode == EmpMode::View) {
        closeWindow(QDialog::Accepted);
        return;
    }
    if ((m_mode == EmpMode::Insert || employeeChanged()) && !postEmployee())
        return;
    if (m_mode == EmpMode::Insert) {
        if (prompter().confirm(QStringLiteral("Input Another Employee ?"))) {
            prepare(EmpMode::Insert);
            return;
        }
    }
    closeWindow(QDialog::Accepted);
}

void EmployeeWindow::btnCancelClick()
{
    if (employeeChanged() || (m_mode == EmpMode::Insert && m_dirty)) {
        if (!prompter().confirm(QStringLiteral("Are you sure to Cancel Edits ?"), MessageKind::Warning))
            return;
        discardChanges();
    }
    closeWindow(QDialog::Rejected);
}

void EmployeeWindow::done(int r)
{
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    // The close box: settle every pending edit first. A salary row being
    // edited is stored on its own; the employee's other changes wait for
    // their question below.
    if (salariesChanged() && m_mode == EmpMode::Edit && !postSalaries())
        return;
    auto settle = [](bool pending, const char* question, const std::function<bool()>& post,
                     const std::function<void()>& cancel) {
        if (!pending)
            return true;
        if (prompter().confirm(QLatin1String(question), MessageKind::Warning))
            return post();
        cancel();
        return true;
    };
    if (!settle(m_addInfoDirty, "Save Employee HR Additional Info ?", [this] { return btnAddInfoSaveClick(); },
                [this] { btnAddInfoCancelClick(); }))
        return;
    if (!settle(m_cert->editing(), "Save Employee Certification Details ?", [this] { return m_cert->postEdit(); },
                [this] { m_cert->cancelEdit(); }))
        return;
    if (!settle(m_skills->editing(), "Save Employee Skills Details ?", [this] { return m_skills->postEdit(); },
                [this] { m_skills->cancelEdit(); }))
        return;
    if (!settle(m_noteEditing != 0, "Save Changes ?", [this] { return btnNoteSaveClick(); },
                [this] { btnNoteCancelClick(); }))
        return;
    if (m_dirty) {
        if (prompter().confirm(QStringLiteral("Save Employee Master File Amendments ?"), MessageKind::Warning)) {
            if (!postEmployee())
                return;
        } else {
            discardChanges();
        }
    }
    closeWindow(r);
}

// =============================================================== navigation

bool EmployeeWindow::moveTo(int empNo)
{
    if (employeeChanged() || hrEditing() || m_mode == EmpMode::Insert)
        return false;
    try {
        if (!m_repo.ref(empNo))
            return false;
        loadEmployee(empNo);
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    return true;
}

void EmployeeWindow::navFirst()
{
    if (const auto n = m_repo.first())
        moveTo(*n);
}
void EmployeeWindow::navPrior()
{
    if (m_empNo < 0)
        return navFirst();
    if (const auto n = m_repo.prior(m_empNo))
        moveTo(*n);
}
void EmployeeWindow::navNext()
{
    if (m_empNo < 0)
        return navFirst();
    if (const auto n = m_repo.next(m_empNo))
        moveTo(*n);
}
void EmployeeWindow::navLast()
{
    if (const auto n = m_repo.last())
        moveTo(*n);
}

void EmployeeWindow::btnFindClick()
{
    if (m_mode == EmpMode::Insert || employeeChanged() || hrEditing())
        return;
    const int chosen = m_search(
        this, QString::fromLatin1(kEmployeeSearchSelect),
        QStringLiteral("empno"));
    if (chosen >= 0)
        moveTo(chosen);
}

// ============================================================ field events

bool EmployeeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (userFocus(event)) {
        if (watched == m_dates["DOE"])
            DOEEnter();
        else if (watched == m_dates["DOT"])
            DOTEnter();
        else
            salaryEnter();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void EmployeeWindow::salaryEnter()
{
    if (m_rights.salaryRestricted) {
        QTimer::singleShot(0, m_taxStat, [this] { m_taxStat->setFocus(Qt::OtherFocusReason); });
        return;
    }
    if (m_mode == EmpMode::Edit && m_annSal->hasFocus()) {
        prompter().information(
            QStringLiteral("Please use \"Change Annual Salary\" Option from the Annual Salary History Section"));
        m_cancel->setFocus(Qt::OtherFocusReason);
    }
}

void EmployeeWindow::empNoExit()
{
    if (m_mode != EmpMode::Insert || m_empNoBox->text().trimmed().isEmpty())
        return;
    const int n = typedEmpNo();
    const QString problem = empNoProblem(n >= 0 ? std::optional<int>(n) : std::nullopt);
    if (!problem.isEmpty()) {
        prompter().error(problem);
        m_empNoBox->setFocus();
        return;
    }
    if (const auto owner = m_repo.empNoOwner(n)) {
        prompter().error(empNoTakenMessage(*owner));
        m_empNoBox->setFocus();
    }
}

void EmployeeWindow::IDnoExit()
{
    if (m_mode == EmpMode::View)
        return;
    QLineEdit* box = m_text["IDno"];
    const QString id = cleanIdCard(box->text());
    if (id != box->text()) {
        box->setText(id);
        markDirty();
    }
    if (!id.isEmpty()) {
        const int self = m_mode == EmpMode::Insert ? typedEmpNo() : m_empNo;
        if (const auto other = m_repo.idCardOwner(id, self)) {
            const QString who = QString::number(other->empNo) + QStringLiteral(" ~ ") + other->name + QStringLiteral(" ") +
                                other->surname + QStringLiteral(" !");
            if (prompter().ask(MessageKind::Error,
                               QStringLiteral("ID Card No. ") + id + QStringLiteral(" is already used for Employee: ") + who +
                                   QStringLiteral("\r\rDo you still wish to use this ID Card No.?"),
                               Buttons::YesNo, {}) != Answer::Yes) {
                box->setFocus();
                return;
            }
            if (m_mode == EmpMode::Insert &&
                prompter().confirm(QStringLiteral("ID Card No. ") + id + QStringLiteral(" / Employee: ") + who +
                                   QStringLiteral("\r\rCopy Basic Details?")))
                copyBasicDetails(other->empNo);
        }
    }
    if (m_dates["DOB"]->date().isValid())
        DOBExit();
}

void EmployeeWindow::copyBasicDetails(int fromEmpNo)
{
    const auto src = m_repo.load(fromEmpNo, m_rights);
    if (!src)
        return;
    EmployeeRecord r;
    formRecord(r, true);
    r.name = src->name;
    r.surname = src->surname;
    r.address = src->address;
    r.street = src->street;
    r.locality = src->locality;
    r.country = src->country;
    r.postCode = src->postCode;
    r.tel = src->tel;
    r.mobile = src->mobile;
    r.email = src->email;
    r.sex = src->sex;
    r.status = src->status;
    r.hName = src->hName;
    r.mSurname = src->mSurname;
    r.hid = src->hid;
    r.workBookNo = src->workBookNo;
    if (!m_rights.directCreditRestricted) {
        r.bank = src->bank;
        r.bankAcName = src->bankAcName;
        r.bankAcNo = src->bankAcNo;
    }
    r.depId = src->depId;
    r.secId = src->secId;
    r.empPos = src->empPos;
    r.dob = src->dob;
    r.niNo = src->niNo;
    r.isDirector = src->isDirector;
    const QString typedNo = m_empNoBox->text();
    const QString typedSal = m_aSal->text();
    showRecord(r);
    m_loading = true;
    m_empNoBox->setText(typedNo);
    m_aSal->setText(typedSal);
    m_loading = false;
    markDirty();
}

void EmployeeWindow::DOBExit()
{
    const QDate dob = m_dates["DOB"]->date();
    if (dob.isValid() && birthYearMismatch(m_text["IDno"]->text(), dob))
        prompter().warning(QStringLiteral("Warning! Date of Birth does not match ID Card !"));
}

void EmployeeWindow::DOEEnter()
{
    if (m_mode == EmpMode::Edit && m_record.doe.isValid())
        prompter().warning(QStringLiteral("Changing of Engagement Date is not recommended unless really needed !"));
}

void EmployeeWindow::DOTEnter()
{
    if (m_mode == EmpMode::Edit && m_record.dot.isValid())
        prompter().warning(QStringLiteral("Changing of Termination Date is not recommended unless really needed !"));
}

void EmployeeWindow::DOEExit()
{
    DateBox* box = m_dates["DOE"];
    if (m_mode != EmpMode::Edit || !box->isEnabled())
        return;
    const QDate doe = box->date();
    if (doe == m_record.doe)
        return;
    if (dateAlreadyProcessed(doe, m_finalisedUpTo) &&
        !prompter().confirm(QStringLiteral("Engagement Date Already Processed !\r\rAre You Sure?"), MessageKind::Warning)) {
        box->clear();
        box->setFocus();
    }
}

void EmployeeWindow::DOTExit()
{
    DateBox* box = m_dates["DOT"];
    if (m_mode == EmpMode::View || !box->isEnabled())
        return;
    const QDate dot = box->date();
    if (terminationBeforeEngagement(m_dates["DOE"]->date(), dot)) {
        prompter().error(QLatin1String(kInvalidDotsMessage));
        box->setFocus();
        return;
    }
    colourTerminated(dot.isValid());
    if (m_mode != EmpMode::Edit || dot == m_record.dot || !dateAlreadyProcessed(dot, m_finalisedUpTo))
        return;
    const bool sure =
        prompter().confirm(QStringLiteral("Termination Date already Processed and Finalised!\r\rThis may cause incorrect "
                                          "Payroll Data in reflection to the Engagement and Termination Periods especially "
                                          "when issuing IRD Returns.\r\rAre you sure to use this date ?"),
                           MessageKind::Warning) &&
        prompter().confirm(QStringLiteral("Termination Date already Processed and Finalised!\r\rFiling a past date will be "
                                          "permanent and cannot be changed.\r\rAre you sure to use this date ?"),
                           MessageKind::Warning);
    if (!sure) {
        box->clear();
        colourTerminated(false);
        box->setFocus();
    }
}

void EmployeeWindow::badgeNoExit()
{
    QLineEdit* box = m_text["BadgeNo"];
    const QString padded = padBadge(box->text());
    if (padded != box->text()) {
        box->setText(padded);
        markDirty();
    }
}

void EmployeeWindow::NINoExit()
{
    if (m_mode == EmpMode::Insert)
        m_pages->setCurrentWidget(m_tsEmployment);
}

// ============================================================ salary history

void EmployeeWindow::showSalaries()
{
    const int keep = m_salGrid->currentRow();
    QSignalBlocker block(m_salGrid);
    m_salGrid->setRowCount(int(m_salaries.size()));
    for (size_t i = 0; i < m_salaries.size(); ++i) {
        const SalaryLine& s = m_salaries[i];
        auto* d = new QTableWidgetItem(s.dateText);
        auto* a = new QTableWidgetItem(s.amountText);
        a->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (s.changed) {
            QFont f = d->font();
            f.setItalic(true);
            d->setFont(f);
            a->setFont(f);
        }
        m_salGrid->setItem(int(i), 0, d);
        m_salGrid->setItem(int(i), 1, a);
    }
    const int row = m_salaries.empty() ? -1 : qBound(0, keep, int(m_salaries.size()) - 1);
    m_salGrid->setCurrentCell(row, 0);
    block.unblock();
    salaryRowChosen();
}

void EmployeeWindow::salaryRowChosen()
{
    const int r = m_salGrid->currentRow();
    m_loading = true;
    if (r >= 0 && r < int(m_salaries.size())) {
        m_salDate->setText(m_salaries[size_t(r)].dateText);
        m_salAmount->setText(m_salaries[size_t(r)].amountText);
    } else {
        m_salDate->clear();
        m_salAmount->clear();
    }
    m_loading = false;
    updateControls();
}

void EmployeeWindow::salaryTyped()
{
    const int r = m_salGrid->currentRow();
    if (m_loading || m_mode != EmpMode::Edit || m_rights.salaryRestricted || r < 0 || r >= int(m_salaries.size()))
        return;
    SalaryLine& s = m_salaries[size_t(r)];
    s.dateText = m_salDate->text().trimmed();
    s.amountText = m_salAmount->text().trimmed();
    s.changed = true;
    m_salGrid->item(r, 0)->setText(s.dateText);
    m_salGrid->item(r, 1)->setText(s.amountText);
    updateControls();
}

void EmployeeWindow::btnChangeSalClick()
{
    if (m_mode != EmpMode::Edit || m_rights.salaryRestricted || m_empNo < 0)
        return;
    // A new row waits in the grid, where an undated row sorts; it is stored
    // only once it has both its date and its salary.
    const bool pending = !m_salaries.empty() && m_salaries.front().row.id == 0;
    if (!pending) {
        m_salaries.insert(m_salaries.begin(), SalaryLine{SalaryRow{}, QString(), QString(), true});
        showSalaries();
    }
    m_pages->setCurrentWidget(m_tsSalHist);
    m_salGrid->setCurrentCell(0, 0);
    salaryRowChosen();
    m_salDate->setFocus();
    updateControls();
}

// ===================================================================== pages

void EmployeeWindow::pageChanging(int index)
{
    QWidget* to = m_pages->widget(index);
    QWidget* from = m_pages->widget(m_page);
    auto back = [&] {
        QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(m_page);
    };
    // Leaving the salary history stores its changes and shows the salary
    // now in force.
    if (from == m_tsSalHist && to != m_tsSalHist && m_mode != EmpMode::Insert && m_empNo >= 0) {
        if (m_mode == EmpMode::Edit && employeeChanged()) {
            if (!postEmployee()) {
                back();
                return;
            }
        } else if (!employeeChanged() && !hrEditing()) {
            try {
                loadEmployee(m_empNo);  // posting reloads; without changes read it afresh
            } catch (const db::DbError& e) {
                showError(e);
            }
        }
    }
    const bool hrPage = to == m_tsAddInfo || to == m_tsNotes || to == m_tsTraining || to == m_tsCert || to == m_tsSkills;
    if (hrPage && m_mode != EmpMode::Insert && employeeChanged()) {
        if (prompter().confirm(QStringLiteral("Save Employee Master File Amendments ?"), MessageKind::Warning)) {
            if (!postEmployee()) {
                back();
                return;
            }
        } else {
            discardChanges();
            QSignalBlocker block(m_pages);
            m_pages->setCurrentWidget(m_tsPersonal);
            m_page = m_pages->currentIndex();
            return;
        }
    }
    m_page = index;
    loadPage(to);
}

void EmployeeWindow::loadPage(QWidget* page)
{
    if (m_empNo < 0 || m_pagesLoaded.count(page))
        return;
    try {
        if (page == m_tsNotes)
            rebuildNotes();
        else if (page == m_tsTraining)
            loadTraining();
        else if (page == m_tsAddInfo)
            loadAddInfo();
        else if (page == m_tsCert)
            m_cert->reload();
        else if (page == m_tsSkills)
            m_skills->reload();
        else
            return;
    } catch (const db::DbError& e) {
        showError(e);
        return;
    }
    m_pagesLoaded.insert(page);
    updateControls();
}

// ===================================================================== notes

void EmployeeWindow::rebuildNotes(int selectId)
{
    m_notes = m_hr.notes(m_empNo);
    m_noteTree->clear();
    QTreeWidgetItem* selected = nullptr;
    for (const NoteTreeType& t : buildNoteTree(m_notes)) {
        auto* typeNode = new QTreeWidgetItem(m_noteTree, {t.type});
        for (const NoteTreeDate& d : t.dates) {
            auto* dateNode = new QTreeWidgetItem(typeNode, {Format::date(d.date)});
            for (int id : d.ids) {
                auto* idNode = new QTreeWidgetItem(dateNode, {QString::number(id)});
                if (id == selectId)
                    selected = idNode;
            }
        }
    }
    m_noteTree->expandAll();
    if (selected) {
        m_noteTree->setCurrentItem(selected);
        showNote(selectId);
    } else {
        showNote(0);
    }
}

void EmployeeWindow::showNote(int id)
{
    m_noteId = 0;
    Note n;
    for (const Note& x : m_notes)
        if (x.id == id) {
            n = x;
            m_noteId = id;
        }
    const int t = m_noteType->findText(n.type);
    m_noteType->setCurrentIndex(t >= 0 ? t : 0);
    m_noteDate->setDate(n.nDate);
    for (int i = 0; i < 4; ++i)
        m_noteLines[i]->setText(n.lines[i]);
    m_docPath->setText(n.docPath);
    updateControls();
}

void EmployeeWindow::setNoteEditing(int how)
{
    m_noteEditing = how;
    updateControls();
}

void EmployeeWindow::btnNoteAddClick()
{
    if (m_empNo < 0 || m_noteEditing)
        return;
    m_noteId = 0;
    m_noteType->setCurrentIndex(0);
    m_noteDate->setDate(QDate::currentDate());
    for (QLineEdit* l : m_noteLines)
        l->clear();
    m_docPath->clear();
    setNoteEditing(1);
    m_noteLines[0]->setFocus();
}

void EmployeeWindow::btnNoteEditClick()
{
    if (m_noteId <= 0 || m_noteEditing)
        return;
    setNoteEditing(2);
    m_noteLines[0]->setFocus();
}

bool EmployeeWindow::btnNoteSaveClick()
{
    if (!m_noteEditing)
        return true;
    if (!m_noteDate->isValidText()) {
        prompter().error(QStringLiteral("'%1' is not a valid date.").arg(m_noteDate->text()));
        return false;
    }
    Note n;
    n.id = m_noteEditing == 2 ? m_noteId : 0;
    n.empNo = m_empNo;
    n.type = m_noteType->currentText();
    n.nDate = m_noteDate->date();
    for (int i = 0; i < 4; ++i)
        n.lines[i] = m_noteLines[i]->text();
    n.docPath = m_docPath->text().trimmed();
    try {
        const int id = m_hr.saveNote(n);
        setNoteEditing(0);
        rebuildNotes(id);
    } catch (const RecordError& e) {
        showError(e);
        return false;
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    return true;
}

void EmployeeWindow::btnNoteCancelClick()
{
    const int keep = m_noteId;
    setNoteEditing(0);
    try {
        rebuildNotes(keep);
    } catch (const db::DbError& e) {
        showError(e);
    }
}

void EmployeeWindow::btnNoteDeleteClick()
{
    if (m_notes.empty()) {
        prompter().warning(QStringLiteral("There are no records to Delete"));
        return;
    }
    if (m_noteId <= 0) {
        prompter().error(QStringLiteral("No Note selected !"));
        return;
    }
    if (!prompter().confirm(QStringLiteral("Confirm Delete ?")))
        return;
    try {
        m_hr.deleteNote(m_noteId);
        rebuildNotes();
    } catch (const db::DbError& e) {
        showError(e);
    }
}

void EmployeeWindow::btnNotePrintClick()
{
    if (m_noteId <= 0) {
        prompter().error(QStringLiteral("No Note selected !"));
        return;
    }
    try {
        const auto rows = m_hr.notesForPrint({m_noteId});
        const QString company = CompanyRepository(m_db).load().cmpName;
        m_viewer(buildNoteReport(rows, company, QDateTime::currentDateTime()));
    } catch (const db::DbError& e) {
        showError(e);
    }
}

void EmployeeWindow::btnViewDocClick()
{
    const QString message = openNoteDocument(m_docPath->text(), m_opener);
    if (!message.isEmpty())
        prompter().error(message);
}

void EmployeeWindow::btnDocPathClick()
{
    if (!m_noteEditing)
        return;
    const QString start = QFileInfo(m_docPath->text()).absolutePath();
    if (const auto f = prompter().chooseFile(QStringLiteral("Choose a Document"), start, QStringLiteral("All Files (*)"), false))
        m_docPath->setText(*f);
}

// ================================================================== training

void EmployeeWindow::loadTraining(int keepId)
{
    const int keepRow = m_trainGrid->currentRow();
    m_training = m_hr.training(m_empNo);
    m_trainGrid->setRowCount(int(m_training.size()));
    int current = -1;
    for (size_t i = 0; i < m_training.size(); ++i) {
        const TrainingEntry& t = m_training[i];
        const QStringList cells{t.trnTitle, t.trnDescr, Format::date(t.dateFrom), Format::date(t.dateTo), t.results, t.remarks};
        for (int c = 0; c < cells.size(); ++c)
            m_trainGrid->setItem(int(i), c, new QTableWidgetItem(cells[c]));
        if (keepId && t.id == keepId)
            current = int(i);
    }
    if (current < 0 && !m_training.empty())
        current = keepId ? qBound(0, keepRow, int(m_training.size()) - 1) : 0;
    m_trainGrid->setCurrentCell(current, 0);
    updateControls();
}

void EmployeeWindow::btnTrainAddClick()
{
    if (m_empNo < 0)
        return;
    TrainingWindow w(m_db, this);
    if (w.addTraining(QString::number(m_empNo)))
        loadTraining(w.savedId());
}

void EmployeeWindow::btnTrainEditClick()
{
    const int r = m_trainGrid->currentRow();
    if (r < 0 || r >= int(m_training.size()))
        return;
    const int id = m_training[size_t(r)].id;
    TrainingWindow w(m_db, this);
    w.editTraining(id);
    loadTraining(id);
}

void EmployeeWindow::btnTrainDeleteClick()
{
    const int r = m_trainGrid->currentRow();
    if (m_training.empty() || r < 0) {
        prompter().warning(QStringLiteral("There are no records to Delete"));
        return;
    }
    if (!prompter().confirm(QStringLiteral("Confirm Delete ?")))
        return;
    try {
        m_hr.deleteTraining(m_training[size_t(r)].id);
        loadTraining();
    } catch (const db::DbError& e) {
        showError(e);
    }
}

void EmployeeWindow::btnCourseCodesClick()
{
    TrainingCodesWindow w(m_db, this);
    w.exec();
    if (m_empNo >= 0)
        loadTraining(m_trainGrid->currentRow() >= 0 && m_trainGrid->currentRow() < int(m_training.size())
                         ? m_training[size_t(m_trainGrid->currentRow())].id
                         : 0);
}

// ================================================== additional information

void EmployeeWindow::loadAddInfo()
{
    const auto info = m_hr.additionalInfo(m_empNo).value_or(AdditionalInfo{});
    const std::pair<const char*, QString> values[] = {
        {"NextofKin", info.nextOfKin},         {"NextofKinNo", info.nextOfKinNo},
        {"NextOfKinAdd", info.nextOfKinAdd},   {"Emergencynum1", info.emergencyNum1},
        {"BloodGroup", info.bloodGroup},       {"HealthInsName", info.healthInsName},
        {"HealthInsDesc", info.healthInsDesc}, {"PrevEmployer", info.prevEmployer},
        {"PrevEmpPos", info.prevEmpPos},       {"prevEmpOther", info.prevEmpOther},
        {"Hobbies", info.hobbies},             {"specialHealthCond", info.specialHealthCond}};
    for (const auto& [column, value] : values)
        m_addInfo[QLatin1String(column)]->setText(value);
    setAddInfoDirty(false);
}

void EmployeeWindow::setAddInfoDirty(bool on)
{
    if (on && m_mode == EmpMode::View)
        return;
    m_addInfoDirty = on;
    updateControls();
}

bool EmployeeWindow::btnAddInfoSaveClick()
{
    if (!m_addInfoDirty || m_empNo < 0)
        return true;
    AdditionalInfo a;
    a.empNo = m_empNo;
    auto t = [&](const char* c) { return m_addInfo[QLatin1String(c)]->text().trimmed(); };
    a.nextOfKin = t("NextofKin");
    a.nextOfKinNo = t("NextofKinNo");
    a.nextOfKinAdd = t("NextOfKinAdd");
    a.emergencyNum1 = t("Emergencynum1");
    a.bloodGroup = t("BloodGroup");
    a.healthInsName = t("HealthInsName");
    a.healthInsDesc = t("HealthInsDesc");
    a.prevEmployer = t("PrevEmployer");
    a.prevEmpPos = t("PrevEmpPos");
    a.prevEmpOther = t("prevEmpOther");
    a.hobbies = t("Hobbies");
    a.specialHealthCond = t("specialHealthCond");
    try {
        m_hr.saveAdditionalInfo(a);
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    setAddInfoDirty(false);
    return true;
}

void EmployeeWindow::btnAddInfoCancelClick()
{
    try {
        loadAddInfo();
    } catch (const db::DbError& e) {
        showError(e);
    }
}

}  // namespace lark::records
