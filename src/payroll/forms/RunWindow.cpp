#include "payroll/forms/RunWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "payroll/HoursImport.h"
#include "payroll/RunEmployeesCheck.h"
#include "payroll/forms/FringeBenefitsWindow.h"
#include "payroll/forms/TaxNiCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

QString units(double u) { return QString::number(u, 'f', 2); }

std::optional<double> parseUnits(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble(&ok);
    if (!text.trimmed().isEmpty() && !ok)
        return std::nullopt;
    return v;
}

std::optional<Money> parseAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parse(text);
}

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

RunWindow::RunWindow(db::Database& db, const Settings& settings, RunMode mode, const PayrunRow& run,
                 RunScreenWindows windows, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_windows(std::move(windows))
{
    m_session = std::make_unique<RunSession>(db, settings, mode, run);
    completeWindows(mode, run);
    setObjectName(QStringLiteral("frmRun"));
    setWindowTitle(QStringLiteral("Payroll Run Procedure"));
    const bool view = mode == RunMode::View;

    QWidget* left = buildRunPanel(view);
    // Right part: the employee and his lines.
    m_right = new QWidget(this);
    QLayout* facts = buildFacts();
    QLayout* totals = buildTotals();
    QLayout* buttons = buildButtons(view);
    buildGrid(view);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    QFont sf = m_status->font();
    sf.setPointSizeF(sf.pointSizeF() * 1.5);
    m_status->setFont(sf);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->hide();

    auto* rightBox = new QVBoxLayout(m_right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(m_employee);
    rightBox->addLayout(facts);
    rightBox->addWidget(m_remark);
    rightBox->addLayout(buttons);
    rightBox->addLayout(totals);
    rightBox->addWidget(m_grid, 1);

    auto* main = new QHBoxLayout(this);
    main->addWidget(left);
    main->addWidget(m_right, 1);
    main->addWidget(m_status, 1);
    resize(1180, 720);
    setWindowState(windowState() | Qt::WindowMaximized);
    if (!m_session->employees().empty())
        m_employees->setCurrentCell(0, 0);
    // The clerk starts in the lines, where the work is; the focused grid
    // is framed so that it is seen.
    m_grid->setStyleSheet(QStringLiteral("QTableWidget:focus { border: 2px solid palette(highlight); }"));
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 1);
    m_grid->setFocus();

    // Another clerk may process, edit or finalise this run meanwhile: the
    // stored state is compared every few seconds.
    m_stamp = m_session->changeStamp();
    auto* watch = new QTimer(this);
    watch->setObjectName(QStringLiteral("tmrRunWatch"));
    connect(watch, &QTimer::timeout, this, &RunWindow::checkForChanges);
    watch->start(4000);
}

void RunWindow::ownChange() { m_stamp = m_session->changeStamp(); }

void RunWindow::checkForChanges()
{
    // Not while this screen is busy or waits for the clerk in a window of
    // its own: the next tick looks again.
    if (!isVisible() || m_status->isVisible() ||
        (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this))
        return;
    QString stamp;
    try {
        stamp = m_session->changeStamp();
    } catch (const Error&) {
        return;  // the next tick tries again
    }
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    if (m_session->mode() == RunMode::Process && stamp.endsWith(u'F')) {
        prompter().information(QStringLiteral("Another clerk has finalised this run: it cannot be changed any more. "
                                              "The screen closes."));
        accept();
        return;
    }
    prompter().information(QStringLiteral("Another clerk has processed or changed this run meanwhile: the screen "
                                          "shows the stored figures again."));
    showEmployee(std::max(0, m_employees->currentRow()));
}

void RunWindow::keyPressEvent(QKeyEvent* e)
{
    // Escape closes the screen as Close does (the lines are stored as they
    // are typed); an open cell editor takes its own Escape first.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The tax and NI windows of this run, unless the caller supplies others.
void RunWindow::completeWindows(RunMode mode, const PayrunRow& run)
{
    const TaxNiWindows own = taxNiWindows(m_db, m_session->frequency(), run.year, run.runNo, mode == RunMode::View, this);
    if (!m_windows.extraNi)
        m_windows.extraNi = own.extraNi;
    if (!m_windows.noPayMondays)
        m_windows.noPayMondays = own.noPayMondays;
    if (!m_windows.lessThan8Hours)
        m_windows.lessThan8Hours = own.lessThan8Hours;
    if (!m_windows.niBreakdown)
        m_windows.niBreakdown = own.niBreakdown;
    if (!m_windows.taxInformation)
        m_windows.taxInformation = own.taxInformation;
    if (!m_windows.fringeBenefits)
        m_windows.fringeBenefits = [this, mode, year = run.year, runNo = run.runNo](int emp) {
            if (mode == RunMode::View) {
                FringeBenefitsRunWindow window(m_db, emp, year, runNo, this);
                window.exec();
            } else {
                FringeBenefitsWindow window(m_db, emp, this);
                window.exec();
            }
        };
}

// Left part: the run and its employees.
QWidget* RunWindow::buildRunPanel(bool view)
{
    auto* left = new QWidget(this);
    left->setFixedWidth(330);
    m_runType = new QLabel(m_session->runTitle(), left);
    m_runType->setObjectName(QStringLiteral("lblRunType"));
    QFont big = m_runType->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_runType->setFont(big);
    m_runHeader = new QLabel(m_session->runHeader(), left);
    m_runHeader->setObjectName(QStringLiteral("lblRunHeader"));
    // The clerk sees when the year runs on rates carried forward.
    const QStringList notes = m_session->rateNotes();
    m_rateNotes = new QLabel(notes.join(u'\n'), left);
    m_rateNotes->setObjectName(QStringLiteral("lblRateNotes"));
    m_rateNotes->setWordWrap(true);
    m_rateNotes->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_rateNotes->setVisible(!notes.isEmpty());
    m_retain = new QCheckBox(QStringLiteral("Retain Original Params."), left);
    m_retain->setObjectName(QStringLiteral("chkRetain"));
    m_retain->setChecked(true);
    m_forceTA = new QCheckBox(QStringLiteral("Force T&&A Data"), left);
    m_forceTA->setObjectName(QStringLiteral("chkForceTA"));
    m_retain->setEnabled(!view);
    m_forceTA->setEnabled(!view);
    connect(m_retain, &QCheckBox::toggled, this, [this](bool on) { m_session->setRetainOriginalParams(on); });
    connect(m_forceTA, &QCheckBox::toggled, this, [this](bool on) { m_session->setForceTimeAndAttendance(on); });

    m_employees = new QTableWidget(0, 3, left);
    m_employees->setObjectName(QStringLiteral("grdEmployees"));
    m_employees->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Surname")});
    m_employees->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_employees->setTabKeyNavigation(false);  // Tab goes on; the arrows move in the list
    m_employees->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_employees->setSelectionMode(QAbstractItemView::SingleSelection);
    m_employees->verticalHeader()->hide();
    m_employees->horizontalHeader()->setStretchLastSection(true);
    m_employees->setColumnWidth(0, 60);
    const auto& list = m_session->employees();
    m_employees->setRowCount(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        m_employees->setItem(i, 0, new QTableWidgetItem(QString::number(list[i].empNo)));
        m_employees->setItem(i, 1, new QTableWidgetItem(list[i].name));
        m_employees->setItem(i, 2, new QTableWidgetItem(list[i].surname));
    }
    connect(m_employees, &QTableWidget::currentCellChanged, this, [this](int row) { showEmployee(row); });

    auto* nav = new QHBoxLayout;
    auto navButton = [&](const char* name, const QString& caption, auto step) {
        auto* b = new QPushButton(caption, left);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, step] {
            const int n = m_employees->rowCount();
            if (n == 0)
                return;
            m_employees->setCurrentCell(qBound(0, step(m_employees->currentRow(), n), n - 1), 0);
        });
        nav->addWidget(b);
    };
    navButton("btnFirst", QStringLiteral("|<"), [](int, int) { return 0; });
    navButton("btnPrior", QStringLiteral("<"), [](int r, int) { return r - 1; });
    navButton("btnNext", QStringLiteral(">"), [](int r, int) { return r + 1; });
    navButton("btnLast", QStringLiteral(">|"), [](int, int n) { return n - 1; });
    auto* find = new QPushButton(QStringLiteral("&Find"), left);
    find->setObjectName(QStringLiteral("btnFind"));
    find->setAutoDefault(false);
    find->setEnabled(bool(m_windows.findEmployee));
    connect(find, &QPushButton::clicked, this, [this] {
        const int emp = m_windows.findEmployee(this);
        if (emp < 0)
            return;
        for (int row = 0; row < m_employees->rowCount(); ++row)
            if (m_employees->item(row, 0)->text().toInt() == emp) {
                m_employees->setCurrentCell(row, 0);
                return;
            }
        prompter().information(QStringLiteral("Employee not found in this Run !"));
    });
    nav->addWidget(find);

    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(m_runType);
    leftBox->addWidget(m_runHeader);
    leftBox->addWidget(m_rateNotes);
    leftBox->addWidget(m_retain);
    leftBox->addWidget(m_forceTA);
    leftBox->addWidget(m_employees, 1);
    leftBox->addLayout(nav);

    return left;
}

// The employee's name and the facts of his run parameters.
QLayout* RunWindow::buildFacts()
{
    m_employee = valueLabel("lblEmployee", m_right);
    QFont ef = m_employee->font();
    ef.setPointSizeF(ef.pointSizeF() * 1.2);
    m_employee->setFont(ef);
    m_type = valueLabel("lblEmpType", m_right);
    m_civil = valueLabel("lblCivil", m_right);
    m_band = valueLabel("lblBand", m_right);
    m_paysTax = valueLabel("lblPaysTax", m_right);
    m_paysNi = valueLabel("lblPaysNI", m_right);
    m_bonuses = valueLabel("lblGovBon", m_right);
    m_enforceNic = valueLabel("lblEnforceNIC", m_right);
    m_remark = new QLabel(m_right);
    m_remark->setObjectName(QStringLiteral("lblRemark"));
    m_remark->setStyleSheet(QStringLiteral("color: #8a1f11;"));
    auto* facts = new QGridLayout;
    const std::pair<const char*, QLabel*> rows[] = {
        {"Employment Type:", m_type}, {"Civil Status:", m_civil}, {"FSS Band:", m_band},
        {"Pays Tax:", m_paysTax},     {"Pays N.I.:", m_paysNi},    {"Gov. Bonuses:", m_bonuses},
        {"Enforce 10% N.I.:", m_enforceNic}};
    int i = 0;
    for (const auto& [caption, value] : rows) {
        facts->addWidget(new QLabel(QString::fromLatin1(caption), m_right), i / 4, (i % 4) * 2);
        facts->addWidget(value, i / 4, (i % 4) * 2 + 1);
        ++i;
    }

    return facts;
}

// The employee's totals, above his lines.
QLayout* RunWindow::buildTotals()
{
    auto* totals = new QHBoxLayout;
    const std::pair<const char*, QLabel**> totalRows[] = {
        {"Gross:", &m_totGross}, {"Tax:", &m_totTax}, {"NI:", &m_totNi}, {"Net:", &m_totNet}};
    const char* totalNames[] = {"lblTotGross", "lblTotTax", "lblTotNI", "lblTotNet"};
    for (int t = 0; t < 4; ++t) {
        totals->addWidget(new QLabel(QString::fromLatin1(totalRows[t].first), m_right));
        *totalRows[t].second = valueLabel(totalNames[t], m_right);
        (*totalRows[t].second)->setMinimumWidth(90);
        totals->addWidget(*totalRows[t].second);
    }
    totals->addStretch();

    return totals;
}

// The buttons over the lines.
QLayout* RunWindow::buildButtons(bool view)
{
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, bool enabled, auto action) {
        auto* b = new QPushButton(caption, m_right);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    };
    button("btnEmpSetup", QStringLiteral("&Employee Setup"), !view && bool(m_windows.employeeSetup), [this] {
        const int emp = currentEmployee();
        if (emp <= 0)
            return;
        m_windows.employeeSetup(emp);
        bool retain = m_retain->isChecked();
        if (retain && prompter().confirm(QStringLiteral("Do you wish to re-process this Employee with the changes made "
                                                        "in the Masterfile Data ? \r\rClick YES for any changes made "
                                                        "to take immediate effect."),
                                         MessageKind::Warning))
            retain = false;
        setBusy(QStringLiteral("Calculating ......"));
        m_session->processEmployee(emp, retain);
        ownChange();
        showEmployee(m_employees->currentRow());
    });
    button("btnPrintAnal", QStringLiteral("Print &Analysis"), bool(m_windows.printAnalysis),
           [this] { m_windows.printAnalysis(); });
    button("btnPrintPayslip", QStringLiteral("Print &Payslip"), bool(m_windows.printPayslip), [this] {
        if (currentEmployee() > 0)
            m_windows.printPayslip(m_session->context(), currentEmployee());
    });
    button("btnLess8", QStringLiteral("&Less than 8 Hours ?"), !view && bool(m_windows.lessThan8Hours),
           [this] { afterWindow(m_windows.lessThan8Hours); });
    button("btnNoPayMon", QStringLiteral("No Pay &Mondays"), !view && bool(m_windows.noPayMondays),
           [this] { afterWindow(m_windows.noPayMondays); });
    button("btnExtraNI", QStringLiteral("E&xtra NIs"), !view && bool(m_windows.extraNi),
           [this] { afterWindow(m_windows.extraNi); });
    button("btnTAImport", QStringLiteral("&T&&A Import"), !view, [this] { importHours(); });
    buttons->addStretch();
    button("btnClose", QStringLiteral("&Close"), true, [this] { accept(); });

    return buttons;
}

// The lines. The sixth column holds the "+" buttons of the lines that open
// a window (NI, TFB, NTFB).
void RunWindow::buildGrid(bool view)
{
    m_grid = new QTableWidget(0, 6, m_right);
    m_grid->setObjectName(QStringLiteral("grdRun"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Data Field"), QStringLiteral("Units"), QStringLiteral("Rate"),
                                       QStringLiteral("Amount"), QStringLiteral("Remarks"), QString()});
    m_grid->setColumnWidth(5, 30);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    for (int c = 1; c <= 3; ++c)
        m_grid->setColumnWidth(c, 110);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(view ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int r, int c) { lineEdited(r, c); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c == 0)
            lineActivated(r);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (!m_filling && r >= 0 && r < int(m_lines.size()))
            m_fieldCode = m_lines[std::size_t(r)].fieldCode;
    });

}

RunWindow::~RunWindow() = default;

void RunWindow::setBusy(const QString& text)
{
    m_status->setText(text);
    QApplication::processEvents();
}

int RunWindow::currentEmployee() const
{
    const int row = m_employees->currentRow();
    const auto& list = m_session->employees();
    return row >= 0 && row < int(list.size()) ? list[std::size_t(row)].empNo : 0;
}

void RunWindow::showEmployee(int index)
{
    const auto& list = m_session->employees();
    if (index < 0 || index >= int(list.size()))
        return;
    const EmployeeHeading h = m_session->heading(list[std::size_t(index)].empNo);
    m_employee->setText(h.title);
    m_type->setText(h.type);
    m_civil->setText(h.civilStatus);
    m_band->setText(h.fssBand);
    m_paysTax->setText(h.paysTax);
    m_paysNi->setText(h.paysNi);
    m_bonuses->setText(h.bonuses);
    m_enforceNic->setText(h.enforceNic);
    m_remark->setText(h.remark);
    m_remark->setVisible(!h.remark.isEmpty());
    fillGrid();
}

void RunWindow::fillGrid()
{
    m_filling = true;
    m_lines = m_session->lines(currentEmployee());
    m_grid->setRowCount(int(m_lines.size()));
    int current = 0;
    for (int r = 0; r < int(m_lines.size()); ++r) {
        const GridLine& l = m_lines[std::size_t(r)];
        const QStringList texts = {l.desc.isEmpty() ? l.fieldCode : l.desc, units(l.units), l.rate.toString(2),
                                   l.amount.toString(2), l.remarks};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= 1 && c <= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.oper == u"-")
                item->setForeground(QColor(0xb0, 0x10, 0x10));
            else if (l.oper.isEmpty())
                item->setBackground(palette().button());
            m_grid->setItem(r, c, item);
        }
        auto* last = new QTableWidgetItem;
        last->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 5, last);
        const QString code = l.fieldCode.toUpper();
        if (code == u"NI" || code == u"TFB" || code == u"NTFB") {
            auto* plus = new QToolButton(m_grid);
            plus->setObjectName(QStringLiteral("btnPlus") + code);
            plus->setText(QStringLiteral("+"));
            plus->setAutoRaise(true);
            connect(plus, &QToolButton::clicked, this, [this, code] { lineActivated(gridRowOf(code)); });
            m_grid->setCellWidget(r, 5, plus);
        } else {
            m_grid->removeCellWidget(r, 5);
        }
        if (l.fieldCode.compare(m_fieldCode, Qt::CaseInsensitive) == 0)
            current = r;
    }
    if (!m_lines.empty())
        m_grid->setCurrentCell(current, m_grid->currentColumn() < 0 ? 1 : m_grid->currentColumn());
    showTotals();
    m_filling = false;
}

void RunWindow::showTotals()
{
    // Sums of the employee's GROSS, FSS and ATAX (income tax, with the
    // additional tax), NI and NET lines as they stand after the last
    // processing.
    Money gross, tax, ni, net;
    for (const GridLine& l : m_lines) {
        const QString code = l.fieldCode.toUpper();
        if (code == u"GROSS")
            gross += l.amount;
        else if (code == u"FSS" || code == u"ATAX")
            tax += l.amount;
        else if (code == u"NI")
            ni += l.amount;
        else if (code == u"NET")
            net += l.amount;
    }
    m_totGross->setText(gross.toString(2));
    m_totTax->setText(tax.toString(2));
    m_totNi->setText(ni.toString(2));
    m_totNet->setText(net.toString(2));
}

int RunWindow::gridRowOf(const QString& fieldCode) const
{
    for (int r = 0; r < int(m_lines.size()); ++r)
        if (m_lines[std::size_t(r)].fieldCode.compare(fieldCode, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

QStringList RunWindow::gridRow(const QString& fieldCode) const
{
    const int r = gridRowOf(fieldCode);
    QStringList out;
    for (int c = 0; r >= 0 && c < 5; ++c)
        out << m_grid->item(r, c)->text();
    return out;
}

void RunWindow::lineEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= int(m_lines.size()) || column < 1)
        return;
    GridLine line = m_lines[std::size_t(row)];
    const QString text = m_grid->item(row, column)->text();
    bool ok = true;
    switch (column) {
    case 1: {
        const auto v = parseUnits(text);
        ok = v.has_value();
        if (ok)
            line.units = *v;
        break;
    }
    case 2:
    case 3: {
        const auto v = parseAmount(text);
        ok = v.has_value();
        if (ok)
            (column == 2 ? line.rate : line.amount) = *v;
        break;
    }
    default:
        line.remarks = text;
    }
    if (!ok) {
        prompter().error(QStringLiteral("\"%1\" is not a number.").arg(text));
        fillGrid();
        return;
    }
    m_fieldCode = line.fieldCode;
    setBusy(QStringLiteral("Calculating ......"));
    m_session->saveLine(currentEmployee(), line);
    ownChange();
    fillGrid();
}

void RunWindow::importHours()
{
    const auto file = prompter().chooseFile(QString::fromLatin1(kHoursFileCaption), QString(),
                                            QString::fromLatin1(kHoursFileFilter), false);
    if (!file) {
        prompter().information(QString::fromLatin1(kHoursImportAborted));
        return;
    }
    std::vector<int> employees;
    for (const RunEmployee& e : m_session->employees())
        employees.push_back(e.empNo);
    const RunContext& ctx = m_session->context();
    const HoursImportResult r = payroll::importHours(m_db, m_settings, *file, ctx.year, ctx.runNo, employees);
    setBusy(QStringLiteral("Calculating ......"));
    for (int emp : r.changedEmployees())
        m_session->processEmployee(emp, m_retain->isChecked());
    ownChange();
    showEmployee(m_employees->currentRow());
    if (r.stopped())
        prompter().error(r.summary());
    else if (r.problems.empty())
        prompter().information(r.summary());
    else
        prompter().warning(r.summary());
}

void RunWindow::lineActivated(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    const QString code = m_lines[std::size_t(row)].fieldCode.toUpper();
    const int emp = currentEmployee();
    if (code == u"NI" && m_windows.niBreakdown)
        m_windows.niBreakdown(emp);
    else if (code == u"FSS" && m_windows.taxInformation)
        m_windows.taxInformation(emp);
    else if ((code == u"TFB" || code == u"NTFB") && m_windows.fringeBenefits)
        afterWindow(m_windows.fringeBenefits);
}

void RunWindow::afterWindow(const std::function<void(int)>& window)
{
    const int emp = currentEmployee();
    if (emp <= 0 || !window)
        return;
    window(emp);
    if (m_session->mode() == RunMode::Process) {
        setBusy(QStringLiteral("Calculating ......"));
        m_session->processEmployee(emp, m_retain->isChecked());
        ownChange();
    }
    showEmployee(m_employees->currentRow());
}

bool RunWindow::processRun(bool editingOnly)
{
    if (editingOnly)
        return m_session->markProcessedEditingOnly();
    if (!m_session->ratesReady())
        return false;
    const QString currency = m_session->currencyQuestion();
    if (!currency.isEmpty() && !prompter().confirm(currency, MessageKind::Warning)) {
        prompter().warning(QStringLiteral("Aborted !"));
        return false;
    }
    prompter().warning(QStringLiteral("This process will update all posted Vacation and Sick Leave as Paid Leave. Make "
                                      "sure that all Vacation and Sick Leave has been posted !"));
    // The window's controls are held while the pass runs; the window stays
    // responsive between employees.
    m_right->hide();
    m_status->setText(QStringLiteral("Processing  ....."));
    m_status->show();
    m_employees->setEnabled(false);
    const int total = int(m_session->employees().size());
    QProgressDialog progress(QStringLiteral("Processing  ....."), QStringLiteral("Cancel"), 0, qMax(1, total), this);
    progress.setObjectName(QStringLiteral("dlgProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const bool done = m_session->processAll([&](int n, int) {
        progress.setValue(n);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.setValue(progress.maximum());
    ownChange();
    m_status->hide();
    m_right->show();
    m_employees->setEnabled(true);
    m_grid->setFocus();
    showEmployee(m_employees->currentRow() < 0 ? 0 : m_employees->currentRow());
    if (done) {
        const QStringList below = m_session->wageWarnings();
        if (!below.isEmpty())
            prompter().warning(QStringLiteral("Below the minimum wage:\r\r") + below.join(QStringLiteral("\r")));
    }
    return done;
}

void RunWindow::processPayroll(db::Database& db, const Settings& settings, Frequency f, RunScreenWindows windows,
                             QWidget* parent)
{
    const auto run = RunSession::runToProcess(db, f);
    if (!run)
        return;
    RunWindow screen(db, settings, RunMode::Process, *run, std::move(windows), parent);
    checkRunEmployees(db, screen.session().context());
    bool editingOnly = false;
    if (screen.session().hasLines() && screen.session().fullyProcessed())
        editingOnly = !prompter().confirm(screen.session().reprocessQuestion());
    screen.show();
    screen.processRun(editingOnly);
    screen.exec();
}

void RunWindow::viewPayroll(db::Database& db, const Settings& settings, const PayrunRow& run, RunScreenWindows windows,
                          QWidget* parent)
{
    RunWindow screen(db, settings, RunMode::View, run, std::move(windows), parent);
    screen.exec();
}

}  // namespace lark::payroll
