#include "punch/forms/PunchWindow.h"
#include "records/Company.h"

#include "core/forms/DateBox.h"
#include "core/forms/ScreenPlace.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "leave/forms/PublicHolidaysDialog.h"
#include "payroll/Frequency.h"
#include "punch/PullDatabase.h"
#include "punch/forms/OvertimePanel.h"
#include "reports/punch/PunchReport.h"
#include "reports/forms/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::punch {
namespace {

// "No open Monthly run" (the frequency of a code).
QString noOpenRunText(const QString& frq)
{
    const std::optional<payroll::Frequency> f = payroll::frequencyFromCode(frq);
    return QStringLiteral("No open %1 run").arg(f ? payroll::frequencyName(*f) : frq);
}

// Whether a cell editor of `grid` has the focus (the clerk is typing in it).
bool editorOpen(const QTableWidget* grid)
{
    const QWidget* f = QApplication::focusWidget();
    return f && f != grid && grid->isAncestorOf(f);
}

enum Col { cDay, cDate, cIn, cOut, cRndIn, cRndOut, cHours, cTag, cType, cCount };

const QColor kLightYellow(255, 255, 224);
const QColor kAmber(255, 224, 0);
const QColor kSaturday(255, 238, 136);
const QColor kOrange(255, 128, 64);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kSilver(192, 192, 192);

QLabel* figure(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(60);
    return l;
}

QComboBox* modeBox(const char* name, const QString& mode, QWidget* parent)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItems({kNearest, kPrevious, kNext});
    b->setCurrentText(mode);
    return b;
}

QLineEdit* stepBox(const char* name, int step, QWidget* parent)
{
    auto* e = new QLineEdit(QString::number(step), parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(44);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A step box that does not hold a whole number goes back to 1.
int stepOf(QLineEdit* box)
{
    bool ok = false;
    const int v = box->text().trimmed().toInt(&ok);
    if (ok)
        return v;
    box->setText(QStringLiteral("1"));
    return 1;
}

}  // namespace

PunchWindow::PunchWindow(db::Database& db, IniFile& ini, ClockingsOpener clocks, QWidget* parent)
    : QMainWindow(parent),
      m_db(db),
      m_ini(ini),
      m_openClocks(std::move(clocks)),
      m_cards(db),
      m_settings(PunchSettings::read(ini))
{
    setObjectName(QStringLiteral("frmPunch"));
    setWindowTitle(kPunchWindowTitle);
    buildMenu();
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* box = new QVBoxLayout(central);
    box->addWidget(buildEmployeeBar());
    auto* body = new QHBoxLayout;
    body->addWidget(buildSteps());
    auto* right = new QVBoxLayout;
    m_grid = new QTableWidget(0, cCount, central);
    m_grid->setObjectName(QStringLiteral("grdPunch"));
    // The clocked times, then the times rounded by Step 2 (which count).
    m_grid->setHorizontalHeaderLabels({QStringLiteral("DAY"), QStringLiteral("Date"), QStringLiteral("Clocked IN"),
                                       QStringLiteral("Clocked OUT"), QStringLiteral("IN"), QStringLiteral("OUT"),
                                       QStringLiteral("Hours"), QString(), QString()});
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    const int widths[] = {48, 88, 92, 92, 64, 64, 60, 44, 44};
    for (int c = 0; c < cCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setMinimumWidth(560);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableWidget::cellChanged, this, &PunchWindow::cellChanged);
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_refreshPending || editorOpen(m_grid))
                return;
            m_refreshPending = false;
            const int r = m_grid->currentRow();
            const int c = m_grid->currentColumn();
            refresh();
            if (r >= 0 && r < m_grid->rowCount())
                m_grid->setCurrentCell(r, c);
        });
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        const std::optional<PunchRow> r = currentRow();
        m_rowDate->setText(r ? Format::date(r->date) : QString());
        for (QPushButton* b : {m_insAway, m_insBreak, m_insWork})
            b->setEnabled(r && r->date.isValid());
    });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!currentRow())
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuGrid"));
        menu.addAction(QStringLiteral("Set as Working Time"), this, [this] { setCurrentType(kTiming); });
        menu.addAction(QStringLiteral("Set as Time Away"), this, [this] { setCurrentType(kAway); });
        menu.addAction(QStringLiteral("Set as Break not Taken"), this, [this] { setCurrentType(kBreak); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Mark as Confirmed"), this, [this] { markCurrent(true); });
        menu.addAction(QStringLiteral("Mark as not Confirmed"), this, [this] { markCurrent(false); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    auto* del = new QShortcut(QKeySequence::Delete, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &PunchWindow::deleteCurrentRow);
    right->addWidget(m_grid, 1);
    right->addWidget(buildSummary());
    body->addLayout(right, 1);
    box->addLayout(body, 1);
    resize(1000, 680);
    placeOnScreen(this);

    m_employees = m_cards.employeeNumbers();
    setToday(QDate::currentDate());
    if (!m_employees.empty())
        selectEmployee(m_employees.front());
}

void PunchWindow::buildMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("mnuMenu"));
    auto add = [&](const char* name, const char* caption, auto slot) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("mnuPrintCard", "Print Punch Card", [this] { printCard(false); });
    add("mnuPrintAll", "Print All Punch Cards", [this] { printCard(true); });
    add("mnuPrintScreen", "Print Screen", [this] { printScreen(); });
    menu->addSeparator();
    add("mnuPublicHolidays", "Public Holidays", [this] { publicHolidays(); });
    add("mnuPullTA", "Pull T&&A Database", [this] { pullDatabase(); });
    menu->addSeparator();
    add("mnuExit", "E&xit", [this] { close(); });
}

QWidget* PunchWindow::buildEmployeeBar()
{
    auto* bar = new QGroupBox(this);
    bar->setObjectName(QStringLiteral("pnlEmployee"));
    auto* h = new QHBoxLayout(bar);
    h->addWidget(new QLabel(QStringLiteral("Emp. No."), bar));
    m_empNoBox = new QLineEdit(bar);
    m_empNoBox->setObjectName(QStringLiteral("edtEmpNo"));
    m_empNoBox->setMaximumWidth(70);
    // Enter or Tab: the employee typed is loaded.
    connect(m_empNoBox, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = m_empNoBox->text().trimmed().toInt(&ok);
        if (ok && n == m_empNo)
            return;
        if (!ok || std::find(m_employees.begin(), m_employees.end(), n) == m_employees.end()) {
            prompter().warning(QStringLiteral("Employee not found in this Run !"));
            m_empNoBox->setText(m_empNo > 0 ? QString::number(m_empNo) : QString());
            return;
        }
        selectEmployee(n);
    });
    h->addWidget(m_empNoBox);
    m_name = new QLabel(bar);
    m_name->setObjectName(QStringLiteral("lblName"));
    m_surname = new QLabel(bar);
    m_surname->setObjectName(QStringLiteral("lblSurname"));
    for (QLabel* l : {m_name, m_surname}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(150);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        h->addWidget(l);
    }
    const std::pair<const char*, const char*> nav[] = {
        {"btnFirst", "|<"}, {"btnPrior", "<"}, {"btnNext", ">"}, {"btnLast", ">|"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QLatin1String(nav[i].second), bar);
        b->setObjectName(QLatin1String(nav[i].first));
        b->setMaximumWidth(34);
        connect(b, &QPushButton::clicked, this, [this, i] {
            const auto at = std::find(m_employees.begin(), m_employees.end(), m_empNo);
            const int here = at == m_employees.end() ? 0 : int(at - m_employees.begin());
            const int target[] = {0, here - 1, here + 1, int(m_employees.size()) - 1};
            moveEmployee(target[i]);
        });
        h->addWidget(b);
    }
    auto* search = new QPushButton(QStringLiteral("Search"), bar);
    search->setObjectName(QStringLiteral("btnSearch"));
    connect(search, &QPushButton::clicked, this, [this] {
        if (!m_search)
            return;
        const int chosen = m_search(this);
        if (chosen < 0)
            return;
        if (std::find(m_employees.begin(), m_employees.end(), chosen) == m_employees.end()) {
            prompter().warning(QStringLiteral("Employee not found in this Run !"));
            return;
        }
        selectEmployee(chosen);
    });
    h->addWidget(search);
    h->addStretch(1);
    return bar;
}

QWidget* PunchWindow::buildSteps()
{
    auto* panel = new QWidget(this);
    panel->setMaximumWidth(310);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);

    auto* step1 = new QGroupBox(QStringLiteral(" Step 1 - Punch Card "), panel);
    step1->setObjectName(QStringLiteral("grpStep1"));
    auto* g1 = new QGridLayout(step1);
    m_from = new DateBox(QStringLiteral("dtFrom"), step1);
    m_from->setCaption(QStringLiteral("Date From"));
    m_to = new DateBox(QStringLiteral("dtTo"), step1);
    m_to->setCaption(QStringLiteral("Date To"));
    for (DateBox* d : {m_from, m_to}) {
        d->setMinimumWidth(118);
        connect(d, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                m_apply->setEnabled(true);
        });
    }
    m_apply = new QPushButton(QStringLiteral("Apply"), step1);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_apply->setEnabled(false);
    connect(m_apply, &QPushButton::clicked, this, &PunchWindow::apply);
    m_perDay = new QLineEdit(QString::number(m_settings.rowsPerDay), step1);
    m_perDay->setObjectName(QStringLiteral("edtTransPerDay"));
    m_perDay->setMaximumWidth(40);
    connect(m_perDay, &QLineEdit::editingFinished, this, &PunchWindow::rowsPerDayEdited);
    m_create = new QPushButton(QStringLiteral("Create Punch Card"), step1);
    m_create->setObjectName(QStringLiteral("btnCreate"));
    connect(m_create, &QPushButton::clicked, this, &PunchWindow::createCard);
    g1->addWidget(new QLabel(QStringLiteral("Date From"), step1), 0, 0);
    g1->addWidget(m_from, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Date To"), step1), 1, 0);
    g1->addWidget(m_to, 1, 1);
    g1->addWidget(m_apply, 0, 2, 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("Rows per day"), step1), 2, 0);
    g1->addWidget(m_perDay, 2, 1);
    g1->addWidget(m_create, 3, 0, 1, 3);
    v->addWidget(step1);

    auto* step2 = new QGroupBox(QStringLiteral(" Step 2 - Process "), panel);
    step2->setObjectName(QStringLiteral("grpStep2"));
    auto* g2 = new QGridLayout(step2);
    const Rounding& r = m_settings.rounding;
    m_inMode = modeBox("cmbRoundIn", r.inMode, step2);
    m_inStep = stepBox("edtRoundInMin", r.inStep, step2);
    m_outMode = modeBox("cmbRoundOut", r.outMode, step2);
    m_outStep = stepBox("edtRoundOutMin", r.outStep, step2);
    m_hrsMode = modeBox("cmbRoundHrs", r.hoursMode, step2);
    m_hrsStep = stepBox("edtRoundHrsMin", r.hoursStep, step2);
    const std::tuple<const char*, QComboBox*, QLineEdit*> lines[] = {
        {"Time In", m_inMode, m_inStep}, {"Time Out", m_outMode, m_outStep}, {"Hours", m_hrsMode, m_hrsStep}};
    int row = 0;
    for (const auto& [label, mode, step] : lines) {
        g2->addWidget(new QLabel(QLatin1String(label), step2), row, 0);
        g2->addWidget(mode, row, 1);
        g2->addWidget(step, row, 2);
        g2->addWidget(new QLabel(QStringLiteral("min."), step2), row, 3);
        ++row;
    }
    m_nights = new QCheckBox(QStringLiteral("Night Shifts"), step2);
    m_nights->setObjectName(QStringLiteral("chkNights"));
    m_nights->setChecked(r.nights);
    g2->addWidget(m_nights, row++, 0, 1, 4);
    auto* process = new QPushButton(QStringLiteral("Process Punch Card"), step2);
    process->setObjectName(QStringLiteral("btnProcess"));
    connect(process, &QPushButton::clicked, this, &PunchWindow::processCard);
    g2->addWidget(process, row, 0, 1, 4);
    v->addWidget(step2);

    auto* step3 = new QGroupBox(QStringLiteral(" Step 3 - Insert Records "), panel);
    step3->setObjectName(QStringLiteral("grpStep3"));
    auto* v3 = new QVBoxLayout(step3);
    m_rowDate = new QLabel(step3);
    m_rowDate->setObjectName(QStringLiteral("lblRowDate"));
    m_rowDate->setAlignment(Qt::AlignCenter);
    m_rowDate->setFrameShape(QFrame::StyledPanel);
    v3->addWidget(m_rowDate);
    m_insAway = new QPushButton(QStringLiteral("Insert Time Away"), step3);
    m_insAway->setObjectName(QStringLiteral("btnInsAway"));
    m_insBreak = new QPushButton(QStringLiteral("Break Not Taken"), step3);
    m_insBreak->setObjectName(QStringLiteral("btnInsBreak"));
    m_insWork = new QPushButton(QStringLiteral("Insert Work Time"), step3);
    m_insWork->setObjectName(QStringLiteral("btnInsWork"));
    const std::pair<QPushButton*, QString> inserts[] = {{m_insAway, kAway}, {m_insBreak, kBreak}, {m_insWork, kTiming}};
    for (const auto& [button, type] : inserts) {
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, t = type] { insertRow(t); });
        v3->addWidget(button);
    }
    v->addWidget(step3);

    auto* step4 = new QGroupBox(QStringLiteral(" Step 4 - Confirm "), panel);
    step4->setObjectName(QStringLiteral("grpStep4"));
    auto* v4 = new QVBoxLayout(step4);
    auto* all = new QPushButton(QStringLiteral("Mark ALL As Confirmed"), step4);
    all->setObjectName(QStringLiteral("btnConfirmAll"));
    connect(all, &QPushButton::clicked, this, &PunchWindow::confirmAll);
    v4->addWidget(all);
    v->addWidget(step4);
    v->addStretch(1);
    return panel;
}

QWidget* PunchWindow::buildSummary()
{
    auto* panel = new QWidget(this);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    auto* summary = new QGroupBox(QStringLiteral("Logged Hours Summary"), panel);
    summary->setObjectName(QStringLiteral("grpSummary"));
    auto* g = new QGridLayout(summary);
    m_sun = figure("lblSunHrs", summary);
    m_sat = figure("lblSatHrs", summary);
    m_pub = figure("lblPubHrs", summary);
    m_week = figure("lblNormalHrs", summary);
    m_gross = figure("lblGrossHrs", summary);
    m_expected = figure("lblExpected", summary);
    m_diff = figure("lblDiff", summary);
    const std::pair<const char*, QLabel*> cells[] = {{"Sun", m_sun},     {"Sat", m_sat},   {"Holidays", m_pub},
                                                     {"Week", m_week},   {"Total", m_gross}, {"Expected", m_expected},
                                                     {"+ / -", m_diff}};
    int col = 0;
    for (const auto& [caption, label] : cells) {
        auto* title = new QLabel(QLatin1String(caption), summary);
        title->setAlignment(Qt::AlignCenter);
        g->addWidget(title, 0, col);
        g->addWidget(label, 1, col);
        ++col;
    }
    m_allocate = new QPushButton(QStringLiteral("Allocate O/T >>"), summary);
    m_allocate->setObjectName(QStringLiteral("btnAllocate"));
    connect(m_allocate, &QPushButton::clicked, this, &PunchWindow::toggleAllocation);
    g->addWidget(m_allocate, 0, col, 2, 1);
    h->addWidget(summary);

    m_allocPanel = new OvertimePanel(m_db, [this] { return std::pair{m_from->date(), m_to->date()}; }, panel);
    connect(m_allocPanel, &OvertimePanel::closed, this,
            [this] { m_allocate->setText(QStringLiteral("Allocate O/T >>")); });
    h->addWidget(m_allocPanel);
    h->addStretch(1);
    return panel;
}

void PunchWindow::setToday(const QDate& today)
{
    // The week up to the last Saturday on or before today.
    const QDate saturday = today.addDays(-((today.dayOfWeek() + 1) % 7));
    m_filling = true;
    m_from->setDate(saturday.addDays(-6));
    m_to->setDate(saturday);
    m_filling = false;
}

void PunchWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_userDates) {
        refresh();
        m_userDates = true;
    }
}

void PunchWindow::selectEmployee(int empNo)
{
    m_empNo = empNo;
    if (m_allocPanel)
        m_allocPanel->close();
    refresh();
}

void PunchWindow::moveEmployee(int index)
{
    if (m_employees.empty())
        return;
    selectEmployee(m_employees[std::size_t(std::clamp(index, 0, int(m_employees.size()) - 1))]);
}

bool PunchWindow::periodSet() const { return m_from->date().isValid() && m_to->date() >= m_from->date(); }

void PunchWindow::refresh()
{
    try {
        m_employee = m_empNo > 0 ? m_cards.employee(m_empNo) : std::nullopt;
        m_empNoBox->setText(m_employee ? QString::number(m_employee->empNo) : QString());
        m_name->setText(m_employee ? m_employee->name : QString());
        m_surname->setText(m_employee ? m_employee->surname : QString());
        m_rows.clear();
        m_run.reset();
        if (m_employee)
            m_run = m_cards.openRun(m_employee->frq);
        QString title = windowTitle();
        if (const qsizetype tilde = title.indexOf(u'~'); tilde >= 0)
            title = title.left(tilde).trimmed();
        if (!m_run) {
            // Said in the title, not in a message at every employee; the
            // Create button says what to do.
            setWindowTitle(m_employee ? title + QStringLiteral(" ~ ") + noOpenRunText(m_employee->frq) : title);
            fillGrid();
            showSummary();
            m_create->setText(QStringLiteral("Create Punch Card"));
            m_apply->setEnabled(false);
            return;
        }
        setWindowTitle(title + u' ' + m_run->titleSuffix());
        if (!m_userDates) {
            m_filling = true;
            m_from->setDate(m_run->from);
            m_to->setDate(m_run->to);
            m_filling = false;
        }
        if (periodSet()) {
            m_rows = m_cards.card(m_empNo, m_from->date(), m_to->date());
            m_holidays = m_cards.holidays(m_from->date(), m_to->date());
        }
        fillGrid();
        showSummary();
    } catch (const Error& e) {
        showError(e);
    }
    m_create->setText(m_rows.empty() ? QStringLiteral("Create Punch Card") : QStringLiteral("Re-Set Punch Card"));
    m_apply->setEnabled(false);
}

void PunchWindow::fillGrid()
{
    const int keepRow = m_grid->currentRow();
    m_filling = true;
    m_grid->clearContents();
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const PunchRow& r = m_rows[std::size_t(i)];
        const int dow = r.date.dayOfWeek();
        const bool holiday = m_holidays.contains(r.date);
        QColor back = dow % 2 ? kLightYellow : QColor(Qt::white);
        QColor fore(Qt::black);
        bool bold = false;
        if (dow == 7 || holiday) {
            back = kAmber;
            fore = holiday ? kNavy : kMaroon;
            bold = true;
        } else if (dow == 6) {
            back = kSaturday;
            fore = kGreen;
            bold = true;
        }
        const QString tag = tagFor(r.hours);
        const QString texts[cCount] = {dayText(r.date), Format::date(r.date), r.timeIn,     r.timeOut,
                                       r.rndTimeIn,     r.rndTimeOut,         hoursText(r.hours), tag,
                                       r.type.left(1)};
        for (int c = 0; c < cCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            QFont f = m_grid->font();
            f.setPointSize(r.type == kTiming ? 9 : 8);
            f.setBold(bold && (c == cDay || c == cDate));
            item->setFont(f);
            item->setBackground(back);
            item->setForeground(fore);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            const bool editable = !r.confirmed && (c == cRndIn || c == cRndOut || c == cHours ||
                                                   ((c == cIn || c == cOut) && r.manual));
            if (editable)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == cIn || c == cOut)
                item->setForeground(r.manual ? kNavy : kSilver);
            if (c >= cIn && c <= cHours)
                item->setTextAlignment(Qt::AlignCenter);
            if (c == cTag && !tag.isEmpty()) {
                item->setForeground(QColor(Qt::white));
                item->setBackground(tag == u"-" ? kOrange : tag == u"ERR" ? QColor(Qt::red) : QColor(Qt::blue));
                item->setTextAlignment(Qt::AlignCenter);
            }
            if (c == cType) {
                item->setToolTip(r.type);
                item->setTextAlignment(Qt::AlignCenter);
                if (r.confirmed)
                    item->setBackground(kSilver);
            }
            m_grid->setItem(i, c, item);
        }
    }
    m_filling = false;
    if (!m_rows.empty())
        m_grid->setCurrentCell(std::clamp(keepRow, 0, int(m_rows.size()) - 1), cRndIn);
    else
        m_rowDate->clear();
}

void PunchWindow::showSummary()
{
    const LoggedHours h = loggedHours(m_rows, m_holidays);
    const double expected =
        m_employee && m_run ? expectedHours(m_employee->terms, m_run->from, m_run->to) : 0.0;
    m_sun->setText(hoursText(h.sunday));
    m_sat->setText(hoursText(h.saturday));
    m_pub->setText(hoursText(h.holidays));
    m_week->setText(hoursText(h.week));
    m_gross->setText(hoursText(h.total()));
    m_expected->setText(hoursText(expected));
    m_diff->setText(hoursText(h.total() - expected));
}

void PunchWindow::apply()
{
    m_userDates = true;
    refresh();
}

void PunchWindow::createCard()
{
    if (!m_employee) {
        prompter().warning(QStringLiteral("Choose an employee first (Emp. No.)."));
        return;
    }
    if (!m_run) {
        prompter().warning(noOpenRunText(m_employee->frq) +
                           QStringLiteral(": a punch card is made for the dates of an open run. Initialise the "
                                          "payroll year in LARK (Setup Files, Initialise Payroll Year), or choose an "
                                          "employee of another frequency."));
        return;
    }
    m_userDates = true;
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (!periodAllowed(from, to)) {
        prompter().error(kPeriodTooLong);
        return;
    }
    if (!m_cards.card(m_empNo, from, to).empty() &&
        !prompter().confirm(QStringLiteral("This Option will Re-Set the current Punch Card !\r\rContinue ?"),
                            MessageKind::Warning))
        return;
    try {
        if (m_settings.clockLink) {
            std::unique_ptr<db::Database> clocks;
            try {
                clocks = m_openClocks();
            } catch (const Error& e) {
                prompter().error(QStringLiteral("Cannot Connect to T&&A Database !\r\r") + e.message());
                return;
            }
            ClockingsDatabase source(*clocks);
            m_cards.resetFromClockings(m_empNo, from, to, m_settings.rowsPerDay, source);
        } else {
            m_cards.reset(m_empNo, from, to, m_settings.rowsPerDay);
        }
    } catch (const PunchError& e) {
        showError(e);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

Rounding PunchWindow::rounding()
{
    Rounding r;
    r.inMode = m_inMode->currentText();
    r.inStep = stepOf(m_inStep);
    r.outMode = m_outMode->currentText();
    r.outStep = stepOf(m_outStep);
    r.hoursMode = m_hrsMode->currentText();
    r.hoursStep = stepOf(m_hrsStep);
    r.nights = m_nights->isChecked();
    return r;
}

void PunchWindow::processCard()
{
    if (!m_employee || !periodSet())
        return;
    try {
        m_cards.process(m_empNo, m_from->date(), m_to->date(), rounding());
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

int PunchWindow::currentRowIndex() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < int(m_rows.size()) ? r : -1;
}

std::optional<PunchRow> PunchWindow::currentRow() const
{
    const int r = currentRowIndex();
    if (r < 0)
        return std::nullopt;
    return m_rows[std::size_t(r)];
}

void PunchWindow::insertRow(const QString& type)
{
    const std::optional<PunchRow> current = currentRow();
    if (!current || !current->date.isValid())
        return;
    const QString name = type == kAway ? QStringLiteral("Time Away") : type == kBreak ? QStringLiteral("Break Not Taken")
                                                                                      : QStringLiteral("Work Time");
    if (!prompter().confirm(QStringLiteral("Confirm Inserting ") + name + QStringLiteral(" Transaction on ") +
                            Format::date(current->date) + QStringLiteral(" ?")))
        return;
    PunchRow r;
    r.empNo = m_empNo;
    r.date = current->date;
    r.type = type;
    try {
        m_cards.save(r);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

void PunchWindow::confirmAll()
{
    if (!m_employee || !periodSet())
        return;
    if (!prompter().confirm(QStringLiteral("This Option will Mark all transactions as Confirmed!\r\rDo you wish to Proceed ?")))
        return;
    m_cards.confirmAll(m_empNo, m_from->date(), m_to->date());
    refresh();
}

void PunchWindow::deleteCurrentRow()
{
    const std::optional<PunchRow> r = currentRow();
    if (!r)
        return;
    if (r->confirmed &&
        !prompter().confirm(QStringLiteral("You are about to delete an already Confirmed Transaction !\r\rDo you wish to Proceed ?"),
                            MessageKind::Warning))
        return;
    try {
        m_cards.remove(r->id, m_empNo, m_from->date(), m_to->date(), m_settings.rowsPerDay);
    } catch (const Error& e) {
        showError(e);
    }
    refresh();
}

void PunchWindow::setCurrentType(const QString& type)
{
    const std::optional<PunchRow> r = currentRow();
    if (!r)
        return;
    if (r->confirmed || !m_cards.setType(r->id, type)) {
        prompter().error(QStringLiteral("Transaction has been confirmed. Cannot Change !"));
        return;
    }
    refresh();
}

void PunchWindow::markCurrent(bool confirmed)
{
    const std::optional<PunchRow> r = currentRow();
    if (!r)
        return;
    const QString question =
        confirmed ? QStringLiteral("You are about to CONFIRM this transaction.\rTime Data will also be changed.\r\rAre You Sure ?")
                  : QStringLiteral("You are about to * UN-CONFIRM * this transaction.\rTime Data will also be changed and "
                                   "may mis-match your payroll! \r\rAre You Sure ?");
    if (!prompter().confirm(question, MessageKind::Warning))
        return;
    m_cards.setConfirmed(r->id, confirmed);
    refresh();
}

void PunchWindow::cellChanged(int row, int column)
{
    if (m_filling || row < 0 || row >= int(m_rows.size()))
        return;
    PunchRow r = m_rows[std::size_t(row)];
    if (r.confirmed) {
        fillGrid();
        return;
    }
    const QString text = m_grid->item(row, column)->text().trimmed();
    switch (column) {
    case cIn: r.timeIn = text; break;
    case cOut: r.timeOut = text; break;
    case cRndIn: r.rndTimeIn = text; break;
    case cRndOut: r.rndTimeOut = text; break;
    case cHours: {
        bool ok = false;
        const double h = text.toDouble(&ok);
        if (!ok) {
            fillGrid();
            return;
        }
        r.hours = round4(h);
        break;
    }
    default: return;
    }
    r.empNo = m_empNo;
    try {
        m_cards.save(r);
    } catch (const Error& e) {
        showError(e);
        fillGrid();
        return;
    }
    // The row as stored: a second cell typed before the card is shown again
    // starts from it (never from the row as it was before this cell).
    m_rows[std::size_t(row)] = r;
    if (editorOpen(m_grid)) {
        // Typed in the grid's editor: Tab goes on to the next cell's editor.
        // The card is shown again once the clerk leaves the editors.
        m_refreshPending = true;
        return;
    }
    const int keepColumn = column;
    refresh();
    m_grid->setCurrentCell(row, keepColumn);
}

void PunchWindow::rowsPerDayEdited()
{
    bool ok = false;
    const int n = m_perDay->text().trimmed().toInt(&ok);
    if (!ok || !rowsPerDayAllowed(n)) {
        prompter().error(kRowsPerDayRange);
        m_perDay->setText(QString::number(m_settings.rowsPerDay));
        return;
    }
    if (n == m_settings.rowsPerDay)
        return;
    m_settings.rowsPerDay = n;
    m_settings.writeKept(m_ini);
    QString error;
    if (!m_ini.save(&error))
        prompter().error(error);
}

void PunchWindow::toggleAllocation()
{
    if (m_allocPanel->isVisible()) {
        m_allocPanel->close();
        return;
    }
    if (m_employee && m_run && m_allocPanel->open(*m_run, m_empNo))
        m_allocate->setText(QStringLiteral("Allocate O/T <<"));
}

void PunchWindow::printCard(bool all)
{
    if (!periodSet() || (!all && !m_employee))
        return;
    try {
        const QString company = records::CompanyRepository(m_db).name();
        const std::vector<CardLine> lines = loadPunchCardLines(m_db, m_from->date(), m_to->date(), all ? -1 : m_empNo);
        if (lines.empty()) {
            prompter().information(QStringLiteral("There are no punch card rows between %1 and %2.")
                                       .arg(Format::date(m_from->date()), Format::date(m_to->date())));
            return;
        }
        reports::previewModally(buildPunchCardReport(company, lines, m_cards.holidays(m_from->date(), m_to->date()),
                                                     m_from->date(), m_to->date(), QDate::currentDate()),
                                this);
    } catch (const Error& e) {
        showError(e);
    }
}

void PunchWindow::printScreen()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printScreenTo(printer);
}

void PunchWindow::printScreenTo(QPrinter& printer)
{
    const QPixmap shot = grab();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p(&printer);
    const QRect page = p.viewport();
    const QSize size = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    p.setWindow(shot.rect());
    p.drawPixmap(0, 0, shot);
}

void PunchWindow::publicHolidays()
{
    leave::PublicHolidaysDialog dialog(m_db, this);
    dialog.exec();
    refresh();
}

void PunchWindow::pullDatabase()
{
    const QString filter = QStringLiteral("Attendance Database (*.db *.sqlite *.sqlite3)");
    QString source = m_settings.sourceFile;
    if (source.isEmpty() || !QFileInfo(source).isFile() ||
        !prompter().confirm(QStringLiteral("Source : ") + source + QStringLiteral("\r\rAccept ?"))) {
        const std::optional<QString> chosen = prompter().chooseFile(
            kChooseSourceCaption, QFileInfo(source).path(), filter, false);
        if (!chosen || chosen->isEmpty()) {
            prompter().information(QStringLiteral("Copy Aborted !"));
            return;
        }
        source = *chosen;
    }
    m_settings.sourceFile = source;
    QString target = m_settings.targetFile;
    if (target.isEmpty() || !prompter().confirm(QStringLiteral("Destination : ") + target + QStringLiteral("\r\rAccept ?"))) {
        const std::optional<QString> chosen =
            prompter().chooseFile(kChooseTargetCaption,
                                  QFileInfo(target).path(), filter, true);
        if (!chosen || chosen->isEmpty()) {
            prompter().information(QStringLiteral("Copy Aborted !"));
            return;
        }
        target = *chosen;
    }
    m_settings.targetFile = target;
    m_settings.writeKept(m_ini);
    QString error;
    if (!m_ini.save(&error))
        prompter().error(error);
    if (sameFile(source, target)) {
        prompter().error(kSameFiles);
        return;
    }
    if (QFileInfo::exists(target) &&
        !prompter().confirm(QStringLiteral("Target file already exists !\r\rDo you wish to overwrite ?"),
                            MessageKind::Warning)) {
        prompter().information(QStringLiteral("Copy Aborted !"));
        return;
    }
    const QString problem = punch::pullDatabase(source, target);
    if (problem.isEmpty())
        prompter().information(QStringLiteral("Database Pull Complete !"));
    else
        prompter().error(QStringLiteral("Error Copying Database File !\r\r") + problem);
}

}  // namespace lark::punch
