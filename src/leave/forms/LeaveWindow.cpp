#include "leave/forms/LeaveWindow.h"

#include "core/forms/DateBox.h"
#include "core/forms/ScreenPlace.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "attendance/TimeSpaceClient.h"
#include "leave/BulkLeave.h"
#include "leave/Reset.h"
#include "leave/forms/CopyLeaveDialog.h"
#include "leave/forms/TimeSpaceLeaveWindow.h"
#include "leave/forms/LeaveReportDialogs.h"
#include "leave/forms/PublicHolidaysDialog.h"
#include "reports/forms/ReportPreview.h"
#include "reports/leave/LeaveReports.h"
#include "search/forms/SearchWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lark::leave {
namespace {

constexpr int kDateColumn = 0;
constexpr int kOperColumn = 1;
constexpr int kFirstAmount = 2;
const QColor kRunRow(211, 225, 242);
const QColor kEntitlementRow(236, 253, 204);

QTableWidget* balanceRow(const QString& name, QWidget* parent)
{
    auto* t = new QTableWidget(1, kFirstAmount + kLeaveTypeCount, parent);
    t->setObjectName(name);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setFixedHeight(t->rowHeight(0) + 4);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return t;
}

QTableWidgetItem* amountItem(double v)
{
    auto* item = new QTableWidgetItem(formatAmount(v));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

LeaveWindow::LeaveWindow(db::Database& db, Settings& settings, const QString& companyName, QWidget* parent)
    : QMainWindow(parent), m_db(db), m_settings(settings), m_ledger(db), m_companyName(companyName)
{
    m_reportHooks.chooseDepartment = [this](const std::vector<std::pair<int, QString>>& deps) {
        return DepartmentChooser::choose(deps, this);
    };
    m_reportHooks.askDate = [this](const QString& question, const QDate& initial) {
        return DatePrompt::ask(question, initial, this);
    };
    m_reportHooks.show = [this](const reports::PageModel& model) { reports::previewModally(model, this); };
    m_search = [this](QWidget* owner, const QString& select, const QString& key) {
        const QVariant chosen = search::SearchEmployee(owner, m_db, select, key);
        return chosen.isValid() ? chosen.toInt() : -1;
    };
    setObjectName(QStringLiteral("frmLeave"));
    setWindowTitle(QStringLiteral("LARK - Leave Management System  v4.2.8 [") + companyName + QStringLiteral("] {") +
                   m_settings.get(Keys::LeaveAppType).toUpper() + u'}');
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* main = new QHBoxLayout(central);
    main->addLayout(buildEmployeeList(central));
    auto* right = new QVBoxLayout;
    right->addLayout(buildSelection(central));
    right->addWidget(buildStatement(central), 1);
    right->addLayout(buildButtons(central));
    main->addLayout(right, 1);
    buildGridMenu();
    buildAttendanceLink();
    buildMenus();

    // The attendance product's commands show only where it is in use; a
    // linked clockings database takes "Copy Leave" away except in the
    // demonstration edition.
    const bool spica = m_settings.get(Keys::AttendType).trimmed().compare(u"spica", Qt::CaseInsensitive) == 0;
    m_viewMenu->menuAction()->setVisible(spica);
    m_nightShift->setVisible(spica);
    m_live->setVisible(spica);
    const bool copyAllowed = m_settings.get(Keys::LeaveLink).trimmed().isEmpty() ||
                             m_settings.get(Keys::LeaveAppType).trimmed().toLower() == u"tandemo";
    m_copyButton->setEnabled(copyAllowed);
    m_copyAction->setEnabled(copyAllowed);

    connect(m_employees, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0)
            return;
        m_empNo = m_employees->item(row)->data(Qt::UserRole).toInt();
        refresh();
    });
    // A period is taken once both boxes hold dates (a bad date is told as
    // the box is left, and the statement keeps its period).
    auto dateChanged = [this] {
        if (!m_filling && m_from->date().isValid() && m_to->date().isValid())
            setPeriod(m_from->date(), m_to->date());
    };
    for (DateBox* box : {m_from, m_to}) {
        connect(box, &QLineEdit::editingFinished, this, dateChanged);
        connect(box, &DateBox::picked, this, dateChanged);
    }
    connect(m_grid, &QTableWidget::itemChanged, this, &LeaveWindow::rowEdited);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &LeaveWindow::currentRowChanged);

    const int year = QDate::currentDate().year();
    resize(1280, 640);
    placeOnScreen(this);
    setPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
}

QLayout* LeaveWindow::buildEmployeeList(QWidget* central)
{
    auto* left = new QVBoxLayout;
    m_employees = new QListWidget(central);
    m_employees->setObjectName(QStringLiteral("grdEmp"));
    m_employees->setMinimumWidth(200);
    left->addWidget(m_employees);
    auto* navigator = new QHBoxLayout;
    const std::pair<const char*, const char*> moves[] = {
        {"btnFirst", "|<"}, {"btnPrior", "<"}, {"btnNext", ">"}, {"btnLast", ">|"}};
    std::vector<QToolButton*> moveButtons;
    for (const auto& [name, text] : moves) {
        auto* b = new QToolButton(central);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text));
        navigator->addWidget(b);
        moveButtons.push_back(b);
    }
    navigator->addStretch();
    auto* searchButton = new QPushButton(QStringLiteral("Search"), central);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    navigator->addWidget(searchButton);
    left->addLayout(navigator);
    connect(moveButtons[0], &QToolButton::clicked, this, &LeaveWindow::firstEmployee);
    connect(moveButtons[1], &QToolButton::clicked, this, &LeaveWindow::priorEmployee);
    connect(moveButtons[2], &QToolButton::clicked, this, &LeaveWindow::nextEmployee);
    connect(moveButtons[3], &QToolButton::clicked, this, &LeaveWindow::lastEmployee);
    connect(searchButton, &QPushButton::clicked, this, &LeaveWindow::searchEmployee);
    return left;

}

QLayout* LeaveWindow::buildSelection(QWidget* central)
{
    auto* top = new QHBoxLayout;
    auto* selected = new QGroupBox(QStringLiteral("Selected Employee"), central);
    auto* sl = new QHBoxLayout(selected);
    m_empNoBox = new QLineEdit(selected);
    m_empNoBox->setObjectName(QStringLiteral("edtEmpNo"));
    m_empNoBox->setReadOnly(true);
    m_empNoBox->setMaximumWidth(70);
    m_nameBox = new QLineEdit(selected);
    m_nameBox->setObjectName(QStringLiteral("edtName"));
    m_nameBox->setReadOnly(true);
    auto* refreshButton = new QPushButton(QStringLiteral("Refresh"), selected);
    refreshButton->setObjectName(QStringLiteral("btnRefresh"));
    connect(refreshButton, &QPushButton::clicked, this, &LeaveWindow::refreshFromTimeSpace);
    sl->addWidget(m_empNoBox);
    sl->addWidget(m_nameBox);
    sl->addWidget(refreshButton);
    m_nightShift = new QCheckBox(QStringLiteral("Night Shift"), selected);
    m_nightShift->setObjectName(QStringLiteral("chkNightShift"));
    sl->addWidget(m_nightShift);
    top->addWidget(selected, 2);

    auto* dates = new QGroupBox(QStringLiteral("Selected Dates"), central);
    auto* dl = new QHBoxLayout(dates);
    m_from = new DateBox(QStringLiteral("dtFrom"), dates);
    m_from->setCaption(QStringLiteral("From"));
    m_to = new DateBox(QStringLiteral("dtTo"), dates);
    m_to->setCaption(QStringLiteral("To"));
    dl->addWidget(new QLabel(QStringLiteral("From"), dates));
    dl->addWidget(m_from);
    dl->addWidget(new QLabel(QStringLiteral("To"), dates));
    dl->addWidget(m_to);
    top->addWidget(dates, 1);
    return top;

}

QWidget* LeaveWindow::buildStatement(QWidget* central)
{
    auto* statement = new QGroupBox(QStringLiteral("Leave &Statement"), central);
    auto* stl = new QVBoxLayout(statement);
    m_bf = balanceRow(QStringLiteral("grdBF"), statement);
    m_grid = new QTableWidget(0, kFirstAmount + kLeaveTypeCount, statement);
    m_grid->setObjectName(QStringLiteral("grdLeave"));
    QStringList titles{QStringLiteral("Date"), QStringLiteral("Type")};
    for (const LeaveTypeInfo& t : leaveTypes())
        titles << QLatin1String(t.columnTitle);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: yellow; color: black; }"));
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_balance = balanceRow(QStringLiteral("grdBalance"), statement);
    for (QTableWidget* t : {m_bf, m_grid, m_balance}) {
        t->setColumnWidth(kDateColumn, 90);
        t->setColumnWidth(kOperColumn, 80);
        for (int c = kFirstAmount; c < kFirstAmount + kLeaveTypeCount; ++c)
            t->setColumnWidth(c, 80);
    }
    stl->addWidget(m_bf);
    stl->addWidget(m_grid);
    stl->addWidget(m_balance);
    m_lock = new QLabel(QStringLiteral("Locked"), statement);
    m_lock->setObjectName(QStringLiteral("imgLock"));
    m_lock->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
    m_lock->hide();
    stl->addWidget(m_lock);
    return statement;

}

QLayout* LeaveWindow::buildButtons(QWidget* central)
{
    auto* buttons = new QHBoxLayout;
    auto* printButton = new QPushButton(QStringLiteral("Print Leave Statement"), central);
    printButton->setObjectName(QStringLiteral("btnPrint"));
    connect(printButton, &QPushButton::clicked, this, &LeaveWindow::printStatement);
    auto* deleteButton = new QPushButton(QStringLiteral("Delete Leave Record"), central);
    deleteButton->setObjectName(QStringLiteral("btnDelete"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"), central);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    m_live = new QCheckBox(QStringLiteral("Live"), central);
    m_live->setObjectName(QStringLiteral("chkLive"));
    buttons->addWidget(m_live);
    buttons->addStretch();
    m_copyButton = new QPushButton(QStringLiteral("Copy Leave"), central);
    m_copyButton->setObjectName(QStringLiteral("btnCopy"));
    connect(m_copyButton, &QPushButton::clicked, this, &LeaveWindow::copyLeave);
    m_plannerButton = new QPushButton(QStringLiteral("Update from Planner"), central);
    m_plannerButton->setObjectName(QStringLiteral("btnPlanner"));
    m_plannerButton->hide();
    connect(m_plannerButton, &QPushButton::clicked, this, &LeaveWindow::updateFromPlanner);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_plannerButton);
    buttons->addWidget(printButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(closeButton);

    connect(deleteButton, &QPushButton::clicked, this, &LeaveWindow::deleteRecord);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    return buttons;
}

void LeaveWindow::buildGridMenu()
{
    m_lockOne = new QAction(QStringLiteral("Lock Transaction to T&&A"), m_grid);
    m_lockOne->setObjectName(QStringLiteral("mnuLock"));
    auto* lockAllAction = new QAction(QStringLiteral("Lock All Transactions to T&&A"), m_grid);
    m_unlockOne = new QAction(QStringLiteral("Unlock Transaction to T&&A"), m_grid);
    m_unlockOne->setObjectName(QStringLiteral("mnuUnlock"));
    auto* unlockAllAction = new QAction(QStringLiteral("Unlock All Transactions to T&&A"), m_grid);
    m_grid->addActions({m_lockOne, lockAllAction, m_unlockOne, unlockAllAction});
    connect(m_lockOne, &QAction::triggered, this, [this] { lockCurrent(true); });
    connect(m_unlockOne, &QAction::triggered, this, [this] { lockCurrent(false); });
    connect(lockAllAction, &QAction::triggered, this, [this] { lockAll(true); });
    connect(unlockAllAction, &QAction::triggered, this, [this] { lockAll(false); });
}

void LeaveWindow::buildAttendanceLink()
{
    m_tsWindow = new TimeSpaceLeaveWindow(m_settings, this);
    m_tsWindow->hide();
    connect(m_tsWindow, &TimeSpaceLeaveWindow::fetchRequested, this, [this] {
        if (fetchFromTimeSpace(false))
            refresh();
    });
    m_liveTimer = new QTimer(this);
    m_liveTimer->setInterval(2000);
    connect(m_liveTimer, &QTimer::timeout, this, &LeaveWindow::liveTick);
    connect(m_live, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_liveTimer->start();
        else
            m_liveTimer->stop();
    });
    m_pump = [] { QCoreApplication::processEvents(); };
}

void LeaveWindow::buildMenus()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    QAction* holidays = menu->addAction(QStringLiteral("Define &Public Holidays"));
    holidays->setObjectName(QStringLiteral("mnuPubHol"));
    holidays->setVisible(m_settings.get(Keys::LeaveAppType).toLower() == u"lark");
    connect(holidays, &QAction::triggered, this, &LeaveWindow::defineHolidays);
    m_copyAction = menu->addAction(QStringLiteral("&Copy Leave"));
    m_copyAction->setObjectName(QStringLiteral("mnuCopy"));
    connect(m_copyAction, &QAction::triggered, this, &LeaveWindow::copyLeave);
    QAction* reset = menu->addAction(QStringLiteral("Leave &Reset (End Of Year)"));
    reset->setObjectName(QStringLiteral("mnuReset"));
    connect(reset, &QAction::triggered, this, &LeaveWindow::resetLeave);
    QMenu* units = menu->addMenu(QStringLiteral("Leave &Units Setup"));
    auto* group = new QActionGroup(units);
    m_days = units->addAction(QStringLiteral("&Days"));
    m_hours = units->addAction(QStringLiteral("&Hours"));
    m_days->setObjectName(QStringLiteral("mnuDays"));
    m_hours->setObjectName(QStringLiteral("mnuHours"));
    for (QAction* a : {m_days, m_hours}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    const bool days = m_settings.get(Keys::LeaveUnit) == u"Days";
    (days ? m_days : m_hours)->setChecked(true);
    connect(m_days, &QAction::triggered, this, [this] { setUnit(QStringLiteral("Days")); });
    connect(m_hours, &QAction::triggered, this, [this] { setUnit(QStringLiteral("Hours")); });
    menu->addSeparator();
    QAction* close = menu->addAction(QStringLiteral("C&lose"));
    close->setObjectName(QStringLiteral("mnuClose"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    QMenu* reportsMenu = menuBar()->addMenu(QStringLiteral("&Reports"));
    auto addReport = [&](const char* name, const QString& caption, auto slot) {
        QAction* a = reportsMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    addReport("mnuStatement", QStringLiteral("Leave &Statement"), [this] { printStatement(); });
    addReport("mnuBalances", QStringLiteral("Leave &Balances Report"), [this] { balancesReport(); });
    addReport("mnuTaken", QStringLiteral("Leave &Taken Report"), [this] { takenReport(); });
    addReport("mnuNegative", QStringLiteral("&Negative Vacation/Sick Balances Report"), [this] { negativeReport(); });
    addReport("mnuOnLeaveDate", QStringLiteral("Who is on Leave ? (grouped by &Date)"), [this] { onLeaveReport(false); });
    addReport("mnuOnLeaveEmp", QStringLiteral("Who is on Leave ? (grouped by &Employee)"),
              [this] { onLeaveReport(true); });
    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    m_viewBreakDown = m_viewMenu->addAction(QStringLiteral("&Time && Space B/Down"));
    m_viewBreakDown->setObjectName(QStringLiteral("mnuTSBreakDown"));
    connect(m_viewBreakDown, &QAction::triggered, this, &LeaveWindow::showTimeSpaceBreakDown);
}

QDate LeaveWindow::from() const { return m_from->date(); }
QDate LeaveWindow::to() const { return m_to->date(); }

void LeaveWindow::setPeriod(const QDate& from, const QDate& to)
{
    m_filling = true;
    m_from->setDate(from);
    m_to->setDate(toDateInYearOf(from, to));
    m_filling = false;
    reloadEmployees();
    refresh();
}

void LeaveWindow::reloadEmployees()
{
    m_filling = true;
    m_employees->clear();
    int current = -1;
    try {
        for (const ListedEmployee& e : m_ledger.employees(from(), to())) {
            auto* item = new QListWidgetItem(e.displayName(), m_employees);
            item->setData(Qt::UserRole, e.empNo);
            if (e.empNo == m_empNo)
                current = m_employees->count() - 1;
        }
    } catch (const Error& e) {
        showError(e);
    }
    if (current < 0 && m_employees->count() > 0)
        current = 0;
    m_employees->setCurrentRow(current);
    m_empNo = current < 0 ? 0 : m_employees->item(current)->data(Qt::UserRole).toInt();
    m_filling = false;
}

void LeaveWindow::selectEmployee(int empNo)
{
    for (int r = 0; r < m_employees->count(); ++r)
        if (m_employees->item(r)->data(Qt::UserRole).toInt() == empNo) {
            m_employees->setCurrentRow(r);
            return;
        }
    prompter().information(QStringLiteral("Employee not on List !"));
}

void LeaveWindow::refresh()
{
    m_nightShift->setChecked(false);
    try {
        const std::optional<ListedEmployee> e = m_empNo > 0 ? m_ledger.employee(m_empNo) : std::nullopt;
        m_empNoBox->setText(e ? QString::number(e->empNo) : QString());
        m_nameBox->setText(e ? e->displayName() : QString());
        fillStatement(e ? m_ledger.statement(m_empNo, from(), to()) : Statement{});
    } catch (const Error& e) {
        prompter().error(e.message() + QStringLiteral("\r\r") + QStringLiteral("Error Updating Leave Balances !"));
    }
}

void LeaveWindow::fillBalanceRow(QTableWidget* row, const QString& caption, const Amounts& a)
{
    row->setItem(0, kDateColumn, new QTableWidgetItem(caption));
    row->setItem(0, kOperColumn, new QTableWidgetItem());
    for (int i = 0; i < kLeaveTypeCount; ++i)
        row->setItem(0, kFirstAmount + i, amountItem(a[i]));
}

void LeaveWindow::fillStatement(const Statement& s)
{
    m_filling = true;
    m_rows = s.rows;
    fillBalanceRow(m_bf, QStringLiteral("Balance b/f"), s.broughtForward);
    fillBalanceRow(m_balance, QStringLiteral("Balance"), s.balance);
    m_grid->setRowCount(int(m_rows.size()) + (m_empNo > 0 ? 1 : 0));  // a last empty row for a new posting
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const bool stored = r < int(m_rows.size());
        const Posting p = stored ? m_rows[r] : Posting{};
        const Amounts shown = shownAmounts(p.oper, p.amounts);
        QColor background = Qt::white;
        if (p.runNo != 0)
            background = kRunRow;
        else if (p.oper == kEntitlement)
            background = kEntitlementRow;
        QFont font = m_grid->font();
        font.setBold(p.locked);
        auto place = [&](int c, QTableWidgetItem* item) {
            item->setBackground(background);
            item->setFont(font);
            m_grid->setItem(r, c, item);
        };
        place(kDateColumn, new QTableWidgetItem(stored ? Format::date(p.leaveDate) : QString()));
        place(kOperColumn, new QTableWidgetItem(p.oper));
        for (int i = 0; i < kLeaveTypeCount; ++i)
            place(kFirstAmount + i, stored ? amountItem(shown[i]) : new QTableWidgetItem());
    }
    m_filling = false;
    if (!m_rows.empty())
        m_grid->setCurrentCell(int(m_rows.size()) - 1, kDateColumn);
    currentRowChanged();
}

std::optional<Posting> LeaveWindow::rowPosting(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return std::nullopt;
    return m_rows[row];
}

void LeaveWindow::currentRowChanged()
{
    const std::optional<Posting> p = rowPosting(m_grid->currentRow());
    const bool locked = p && p->locked;
    m_lock->setVisible(locked);
    m_unlockOne->setEnabled(locked);
    m_lockOne->setEnabled(p && !locked);
}

// A cell typed in: the row is posted as a whole once it has a date.
void LeaveWindow::rowEdited(QTableWidgetItem* item)
{
    if (m_filling || m_empNo <= 0)
        return;
    const int r = item->row();
    Posting p = rowPosting(r).value_or(Posting{});
    if (p.locked) {  // a locked row is not edited: the edit is dropped
        refresh();
        return;
    }
    const QString dateText = m_grid->item(r, kDateColumn) ? m_grid->item(r, kDateColumn)->text() : QString();
    const std::optional<QDate> date = Format::parseDate(dateText);
    if (!date)
        return;  // the row waits for its date
    // Leave dated in a final run is no longer paid or deducted: asked once,
    // when the row is new or moves to another date.
    if (p.trid == 0 || p.leaveDate != *date) {
        const std::optional<ListedEmployee> e = m_ledger.employee(m_empNo);
        const QString warning = e ? finalRunWarning(m_db, e->frq, *date) : QString();
        if (!warning.isEmpty() &&
            !prompter().confirm(warning + QStringLiteral("\r\rPost it all the same ?"), MessageKind::Warning)) {
            refresh();
            return;
        }
    }
    p.leaveDate = *date;
    p.oper = m_grid->item(r, kOperColumn) ? m_grid->item(r, kOperColumn)->text() : QString();
    Amounts typed{};
    for (int i = 0; i < kLeaveTypeCount; ++i) {
        QTableWidgetItem* cell = m_grid->item(r, kFirstAmount + i);
        typed[i] = cell ? cell->text().toDouble() : 0.0;
    }
    // A reset row shows its amounts negated; what is typed there is turned back.
    p.amounts = storedOper(p.oper) == kReset ? shownAmounts(kReset, typed) : typed;
    const bool isNew = p.trid == 0;
    try {
        if (m_ledger.post(p, m_empNo, from(), to()) == LeaveLedger::PostResult::Stored && m_writer)
            m_writer->writeBack(p.trid, isNew);
    } catch (const LeaveError& e) {
        showError(e);
        return;
    } catch (const Error& e) {
        showError(e);
        return;
    }
    refresh();
}

void LeaveWindow::deleteRecord()
{
    const std::optional<Posting> p = rowPosting(m_grid->currentRow());
    if (!p)
        return;
    for (const QString& q : deleteQuestions(*p, true))
        if (!prompter().confirm(q, MessageKind::Warning))
            return;
    try {
        if (m_writer)
            m_writer->removeFor(p->trid);
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Error updating Time & Attendance !\r\r") + e.message());
    }
    try {
        m_ledger.remove(p->trid);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

void LeaveWindow::lockCurrent(bool locked)
{
    const std::optional<Posting> p = rowPosting(m_grid->currentRow());
    if (!p)
        return;
    try {
        m_ledger.setLocked({p->trid}, locked);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

void LeaveWindow::lockAll(bool locked)
{
    const QString question = locked
        ? QStringLiteral("This will \"Lock\" all viewed transactions to the T&&A System !\r\ri.e. T&&A Leave Transactions "
                         "will not Overwrite LARK Leave Transactions !\r\rConfirm ?")
        : QStringLiteral("This will \"Unlock\" all viewed transactions to the T&&A System !\r\ri.e. T&&A Leave "
                         "Transactions will Overwrite LARK Leave Transactions on Update!\r\rConfirm ?");
    if (!prompter().confirm(question, MessageKind::Warning))
        return;
    std::vector<int> trids;
    for (const Posting& p : m_rows)
        trids.push_back(p.trid);
    try {
        m_ledger.setLocked(trids, locked);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

void LeaveWindow::resetLeave()
{
    Prompter& ask = prompter();
    const bool oneByOne = ask.confirm(resetModeQuestion());
    int start = 0;
    if (oneByOne && ask.confirm(resetStartQuestion()))
        start = std::max(0, m_employees->currentRow());
    const std::optional<QString> dateText =
        ask.inputText(QStringLiteral("Enter Date of Reset"), QStringLiteral("Enter Date of Reset"),
                      Format::date(QDate(to().year(), 12, 31)), false);
    if (!dateText)
        return;
    const std::optional<QDate> date = Format::parseDate(*dateText);
    if (!date) {
        ask.error(QStringLiteral("Invalid Date Input !"));
        return;
    }
    const bool vacation = ask.confirm(resetVacationQuestion());
    for (const QString& w : resetWarnings(vacation, *date))
        if (!ask.confirm(w, MessageKind::Warning))
            return;
    try {
        std::vector<ListedEmployee> list = m_ledger.employees(from(), to());
        if (start > 0 && start < int(list.size()))
            list.erase(list.begin(), list.begin() + start);
        LeaveReset reset(m_db);
        std::vector<int> pending;
        for (const ResetEmployee& e : reset.balances(list, *date)) {
            if (oneByOne) {
                // Yes resets, No skips the employee, Cancel abandons the
                // command: nothing of it has been written yet.
                const Answer a = ask.ask(MessageKind::Confirmation, resetEmployeeQuestion(e), Buttons::YesNoCancel, {});
                if (a == Answer::No)
                    continue;
                if (a != Answer::Yes) {
                    m_employees->setCurrentRow(0);
                    ask.information(QStringLiteral("Operation Aborted !"));
                    return;
                }
            }
            pending.push_back(e.employee.empNo);
        }
        reset.write(pending, *date, vacation);
    } catch (const Error& e) {
        ask.error(e.message() + QStringLiteral("\r\r") + QStringLiteral("An error has occurred on Filing. Run Aborted !"));
        return;
    }
    ask.information(QStringLiteral("Update Complete !"));
    m_employees->setCurrentRow(0);
    refresh();
}

void LeaveWindow::setUnit(const QString& unit)
{
    m_settings.set(Keys::LeaveUnit, unit);
    (unit == u"Days" ? m_days : m_hours)->setChecked(true);
}

void LeaveWindow::defineHolidays()
{
    PublicHolidaysDialog dialog(m_db, this);
    dialog.exec();
}

void LeaveWindow::searchEmployee()
{
    const int chosen = m_search(this, QLatin1String(search::kEmployeeSelect), QLatin1String(search::kEmployeeKey));
    if (chosen >= 0)
        selectEmployee(chosen);
}

void LeaveWindow::moveEmployee(int row)
{
    if (m_employees->count() == 0)
        return;
    m_employees->setCurrentRow(std::clamp(row, 0, m_employees->count() - 1));
}

void LeaveWindow::firstEmployee() { moveEmployee(0); }
void LeaveWindow::priorEmployee() { moveEmployee(m_employees->currentRow() - 1); }
void LeaveWindow::nextEmployee() { moveEmployee(m_employees->currentRow() + 1); }
void LeaveWindow::lastEmployee() { moveEmployee(m_employees->count() - 1); }

void LeaveWindow::showReport(const std::function<reports::PageModel()>& build)
{
    reports::PageModel model;
    try {
        model = build();
    } catch (const Error& e) {
        showError(e);
        return;
    }
    m_reportHooks.show(model);
}

void LeaveWindow::printStatement()
{
    if (m_empNo <= 0)
        return;
    showReport([this] {
        const std::optional<ListedEmployee> e = m_ledger.employee(m_empNo);
        return reports::leave::buildLeaveStatementReport(m_companyName, e.value_or(ListedEmployee{m_empNo, {}, {}, {}}),
                                                         m_ledger.statement(m_empNo, from(), to()), from(), to(),
                                                         QDate::currentDate());
    });
}

int LeaveWindow::chooseDepartment()
{
    std::vector<std::pair<int, QString>> deps;
    try {
        deps = reports::leave::departments(m_db);
    } catch (const Error& e) {
        showError(e);
        return kNoDepartmentChosen;
    }
    return m_reportHooks.chooseDepartment(deps);
}

void LeaveWindow::balancesReport()
{
    const int dep = chooseDepartment();
    if (dep == kNoDepartmentChosen)
        return;
    const bool terminated = prompter().confirm(QStringLiteral("Show Currently Terminated Employees?"));
    showReport([&] {
        const QDate today = QDate::currentDate();
        return reports::leave::buildLeaveBalancesReport(
            m_companyName, reports::leave::loadLeaveBalances(m_db, from(), to(), dep, terminated, today), from(), to(),
            reports::leave::departmentSuffix(m_db, dep), today);
    });
}

void LeaveWindow::takenReport()
{
    const QDate today = QDate::currentDate();
    const std::optional<QDate> d1 = m_reportHooks.askDate(QStringLiteral("Enter Date FROM"), today);
    if (!d1)
        return;
    const std::optional<QDate> d2 = m_reportHooks.askDate(QStringLiteral("Enter Date TO"), today);
    if (!d2)
        return;
    const int dep = chooseDepartment();
    if (dep == kNoDepartmentChosen)
        return;
    showReport([&] {
        return reports::leave::buildLeaveTakenReport(m_companyName, reports::leave::loadLeaveTaken(m_db, *d1, *d2, dep),
                                                     *d1, *d2, reports::leave::departmentSuffix(m_db, dep), today);
    });
}

void LeaveWindow::negativeReport()
{
    const int dep = chooseDepartment();
    if (dep == kNoDepartmentChosen)
        return;
    showReport([&] {
        return reports::leave::buildNegativeBalancesReport(m_companyName,
                                                           reports::leave::loadNegativeBalances(m_db, to(), dep), to(),
                                                           reports::leave::departmentSuffix(m_db, dep),
                                                           QDate::currentDate());
    });
}

void LeaveWindow::onLeaveReport(bool byEmployee)
{
    const QDate today = QDate::currentDate();
    const std::optional<QDate> d1 = m_reportHooks.askDate(QStringLiteral("Enter Date FROM"), today);
    if (!d1)
        return;
    const std::optional<QDate> d2 = m_reportHooks.askDate(QStringLiteral("Enter Date TO"), today);
    if (!d2)
        return;
    std::vector<reports::leave::OnLeaveLine> lines;
    try {
        lines = byEmployee ? reports::leave::loadOnLeaveByEmployee(m_db, *d1, *d2)
                           : reports::leave::loadOnLeave(m_db, *d1, *d2);
    } catch (const Error& e) {
        showError(e);
        return;
    }
    if (lines.empty()) {
        prompter().information(reports::leave::noLeaveMessage(*d1, *d2));
        return;
    }
    showReport([&] {
        return byEmployee ? reports::leave::buildOnLeaveByEmployeeReport(m_companyName, lines, *d1, *d2, today)
                          : reports::leave::buildOnLeaveByDateReport(m_companyName, lines, *d1, *d2, today);
    });
}

void LeaveWindow::setAttendanceLinks(AttendanceLinks links)
{
    m_links = std::move(links);
    m_writer = m_links.clockings ? std::make_unique<ClockingsWriter>(m_db, *m_links.clockings, readOffsets(m_settings))
                                 : nullptr;
    m_timeSpace.reset();
    m_plannerButton->setVisible(m_links.plannerInstalled &&
                                m_settings.get(Keys::LeaveAppType).trimmed().toLower() == u"lark");
}

bool LeaveWindow::fetchFromTimeSpace(bool quiet)
{
    // A Live tick that comes while a fetch lets window events run must not
    // start a second fetch over the same transactions.
    if (m_fetching)
        return false;
    m_fetching = true;
    ++m_fetchesStarted;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fetching};
    Prompter& ask = prompter();
    if (!m_links.openTimeSpace || m_empNo <= 0)
        return false;
    try {
        if (!m_timeSpace)
            m_timeSpace = m_links.openTimeSpace();
    } catch (const Error& e) {
        ask.error(QStringLiteral("Cannot open Time & Attendance Database !\r\r") + e.message());
        ask.error(QStringLiteral("Could not Access Time && Space Database!"));
        return false;
    }
    const std::optional<ListedEmployee> e = m_ledger.employee(m_empNo);
    m_tsWindow->setEmployee(m_empNo, e ? e->displayName() : QString());
    FetchRequest r;
    r.empNo = m_empNo;
    r.from = from();
    r.to = to();
    r.nightShift = m_nightShift->isChecked();
    r.roundStep = m_tsWindow->roundStep();
    r.roundType = m_tsWindow->roundType();
    r.appUser = m_links.appUser;
    r.appPassword = m_links.appPassword;
    TimeSpaceFetch fetch(m_db, *m_timeSpace);
    fetch.setPump(m_pump);
    if (m_writer)
        fetch.setAfterPost([this](const Posting& p) { m_writer->writeBack(p.trid, true); });
    const FetchResult result = fetch.fetch(r);
    for (const QString& w : result.warnings)
        ask.warning(w);
    m_tsWindow->showResult(result);
    for (const QString& error : result.errors)
        ask.error(error);
    if (!quiet && !result.notice().isEmpty())
        ask.information(result.notice());
    return result.ok;
}

void LeaveWindow::refreshFromTimeSpace()
{
    if (m_settings.get(Keys::AttendType).trimmed().compare(u"spica", Qt::CaseInsensitive) == 0)
        fetchFromTimeSpace(false);
    refresh();
}

void LeaveWindow::liveTick()
{
    if (m_fetching)
        return;
    if (fetchFromTimeSpace(true))
        refresh();
}

void LeaveWindow::showTimeSpaceBreakDown()
{
    const std::optional<ListedEmployee> e = m_empNo > 0 ? m_ledger.employee(m_empNo) : std::nullopt;
    m_tsWindow->setEmployee(m_empNo, e ? e->displayName() : QString());
    m_tsWindow->show();
    m_tsWindow->raise();
}

void LeaveWindow::copyLeave()
{
    const std::optional<Posting> row = rowPosting(m_grid->currentRow());
    if (const QString problem = copySourceProblem(row); !problem.isEmpty()) {
        prompter().information(problem);
        return;
    }
    CopyLeaveDialog dialog(m_db, *row, m_empNo, m_writer.get(), [this](QWidget* owner) {
        return m_search(owner, QLatin1String(search::kCopyLeaveEmployeeSelect),
                        QLatin1String(search::kEmployeeKey));
    }, this);
    dialog.exec();
    refresh();
}

void LeaveWindow::updateFromPlanner()
{
    Prompter& ask = prompter();
    const bool one = ask.confirm(QStringLiteral("Update records for this Employee only ? "));
    const bool overwrite = ask.confirm(QStringLiteral("OVERWRITE any existing data ? "), MessageKind::Warning);
    try {
        const std::optional<ListedEmployee> e = one ? m_ledger.employee(m_empNo) : std::nullopt;
        if (one && !e)
            return;
        if (!ask.confirm(plannerQuestion(e, from(), to())))
            return;
        BulkLeave bulk(m_db);
        const int empNo = one ? m_empNo : -1;
        if (bulk.pendingPlannerRows(empNo, from(), to()) == 0) {
            ask.information(QStringLiteral("No Pending Transaction from Planner !"));
            return;
        }
        const int count = bulk.importPlanner(empNo, from(), to(), overwrite);
        refresh();
        ask.information(QString::number(count) + QStringLiteral(" Record(s) have been posted !"));
    } catch (const Error& e) {
        ask.error(e.message() + QStringLiteral("\r\r") + QStringLiteral("An error has occurred on Filing. Run Aborted !"));
    }
}

}  // namespace lark::leave
