#include "shell/forms/MainWindow.h"

#include "core/Format.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "shell/MainState.h"
#include "shell/forms/ReadMeWindow.h"
#include "shell/forms/OptionsWindow.h"
#include "shell/forms/UsersWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace lark::shell {
namespace {

struct Item {
    const char* name;
    const char* caption;  // "-" for a separator
    bool hidden = false;
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
    // Sub-menus: (parent item name, its items).
    std::vector<std::pair<const char*, std::vector<Item>>> subs = {};
};

// The menu of the payroll program, in order.
const std::vector<Menu>& menus()
{
    static const std::vector<Menu> m = {
        {"Setup", "Setup Files",
         {{"mnuCmpSet", "Company Details"},
          {"Sections1", "Sections"},
          {"Departments1", "Departments"},
          {"-", "-"},
          {"NIRates1", "NI Rates"},
          {"SingleTaxBands1", "Single Tax Bands"},
          {"MarriedTaxBands1", "Married Tax Bands"},
          {"BonusesSetup1", "Government Bonuses"},
          {"-", "-"},
          {"InitialisePayrollYear1", "Initialise Payroll Year"},
          {"PayrollYearStartUpWizard1", "Payroll Year Start-Up Wizard"},
          {"-", "-"},
          {"AccessSecurity1", "Access Security"}},
         {{"AccessSecurity1", {{"Users1", "User Roles"}, {"MenuSecurity1", "Menu Configuration"}}}}},
        {"Employees1", "Employees",
         {{"Insert1", "Insert New"},
          {"Edit1", "Edit"},
          {"View1", "View"},
          {"FixedPayrollData1", "Fixed Payroll Data", true},
          {"MondaysWithoutPay1", "Mondays Without Pay", true},
          {"FringeBenefits1", "Fringe Benefits", true}}},
        {"PayrollProcess1", "Payroll Process",
         {{"mnuPunch", "Process Punch Cards"},
          {"mnuTS1", "Time && Space Attendance Workout"},
          {"-", "-"},
          {"PayrollRun1", "Process Payroll"},
          {"ViewPayrollData1", "View Payroll Data"},
          {"FinalPayrollRun1", "Finalise Payroll"}}},
        {"Reports", "Reports",
         {{"mnuDepAnal", "Department Payroll Analysis Report"},
          {"mnusecanal", "Section Payroll Analysis Report"},
          {"Payslips2", "Payslips"},
          {"-", "-"},
          {"BirthdaysReport1", "Birthdays Report"},
          {"EmployeesList1", "Employees List"},
          {"HoursReport1", "Hours Report"},
          {"mnuPAMAttend1", "Attendance Report"}},
         {{"Payslips2",
           {{"Standard1", "Standard"},
            {"mnuLombard", "Lombard A4 Cheques"},
            {"mnuBWFPayslip", "Brennan Wharf Custom Pay Slip"},
            {"mnuOKAPayslip", "Oakridge Advisory - Custom Payslip"}}}}},
        {"Tools", "Tools",
         {{"BulkWageIncrease1", "Bulk Wage Increase"},
          {"DefineLedgerACsFieldLevel1", "Define Ledger A/Cs @ Field Level", true},
          {"UNDOFinalRun1", "UNDO Last Final Run"},
          {"BadgeNosBulkInput1", "Badge Nos. Bulk Input"},
          {"-", "-"},
          {"LeaveManagementSystem1", "Leave Management System"}}},
        {"System1", "System",
         {{"CheckforUpdates1", "Check for Updates"},
          {"mnuTSSpica", "Time && Space Configuration"},
          {"SendDatabasebyEMail1", "Send Database by E-Mail"},
          {"Options1", "Options"},
          {"-", "-"},
          {"NIBDownSystemCheck1", "N.I. B/Down System Check"},
          {"EmployeeRunsSetupCheck1", "Employee Runs Setup Check"},
          {"EuroDataConversionUtility1", "Euro Data Conversion Utility", true}}},
        {"Help1", "Help",
         {{"LoadHelpFile1", "Load Help File"}, {"UpdatesHistory1", "Updates History"}, {"About1", "About"}}},
        {"mnuExit", "Exit",
         {{"ChangeCompany1", "Change Company"}, {"LofOff1", "Log Off"}, {"-", "-"}, {"ExitfromSystem1", "E&xit from System"}}},
    };
    return m;
}

// A caption as the menu shows it: "&&" is one "&" and a single "&" marks
// the short-cut letter, as Qt reads them too.
QString caption(const char* c) { return QString::fromUtf8(c); }

// The caption an item was given, before its short-cut letter was marked:
// menu security and add-ins know items by it.
const char* const kPlainCaption = "larkPlainCaption";

QString plainCaption(const QAction* a)
{
    const QVariant v = a->property(kPlainCaption);
    return v.isValid() ? v.toString() : a->text();
}

// The letter a caption marks with a single "&" ("&&" is a plain "&"), or a
// null character.
QChar markedLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] != u'&')
                return text[i + 1].toLower();
            ++i;
        }
    return {};
}

// Marks a short-cut letter in `text` unless it has one: the first letter
// starting a word that no sibling uses yet, else any free letter. The letter
// taken is added to `used`.
QString withMnemonic(const QString& text, QSet<QChar>& used)
{
    if (const QChar c = markedLetter(text); !c.isNull()) {
        used.insert(c);
        return text;
    }
    const auto pick = [&](bool wordStart) -> qsizetype {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isLetterOrNumber() || used.contains(c.toLower()))
                continue;
            if (wordStart && i > 0 && text[i - 1].isLetterOrNumber())
                continue;
            return i;
        }
        return -1;
    };
    qsizetype at = pick(true);
    if (at < 0)
        at = pick(false);
    if (at < 0)
        return text;
    used.insert(text[at].toLower());
    return text.left(at) + u'&' + text.mid(at);
}

// Gives every item of `actions` (one menu, or the menu bar) its own short-cut
// letter, keeping the letters already marked; sub-menus likewise.
void assignMnemonics(const QList<QAction*>& actions)
{
    QSet<QChar> used;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            if (const QChar c = markedLetter(a->text()); !c.isNull())
                used.insert(c);
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        if (!a->property(kPlainCaption).isValid())
            a->setProperty(kPlainCaption, a->text());
        a->setText(withMnemonic(a->text(), used));
        if (QMenu* sub = a->menu())
            assignMnemonics(sub->actions());
    }
}

}  // namespace

MainWindow::MainWindow(ShellContext ctx, QWidget* parent) : QMainWindow(parent), m_ctx(std::move(ctx))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("LARK - Zevev & Viravidu Radurizazadi (Main Screen)"));
    buildMenu();

    // The hidden tool bar; its height still enters the layout.
    m_toolBar = addToolBar(QStringLiteral("Main"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    for (const auto& [caption, item] : std::vector<std::pair<const char*, const char*>>{
             {"Employees' Details", "Edit1"}, {"Process Payroll", "PayrollRun1"},
             {"Payroll Analysis", "mnuDepAnal"}, {"Pay Slips", "Standard1"},
             {"Leave Management", "LeaveManagementSystem1"}, {"Updates", "CheckforUpdates1"},
             {"Exit System", "ExitfromSystem1"}}) {
        QAction* target = menuItem(QString::fromLatin1(item));
        QAction* button = m_toolBar->addAction(QString::fromLatin1(caption));
        connect(button, &QAction::triggered, target, &QAction::trigger);
    }
    m_toolBar->hide();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlBack"));
    central->setStyleSheet(QStringLiteral("QWidget#pnlBack { background: #eef3ee; }"));
    setCentralWidget(central);

    m_cmpId = new QLabel(central);
    m_cmpId->setObjectName(QStringLiteral("lblCmpId"));
    m_cmpId->setAlignment(Qt::AlignCenter);
    m_cmpId->setStyleSheet(QStringLiteral("background: #2f5f3f; color: white; font-weight: bold; padding: 6px;"));
    m_cmpId->setGeometry(0, 0, 800, 32);

    m_centre = new QWidget(central);
    m_centre->setObjectName(QStringLiteral("pnlCentre"));
    auto* logo = new QLabel(QStringLiteral("LARK"), m_centre);
    logo->setObjectName(QStringLiteral("imgLogo"));
    QFont lf = logo->font();
    lf.setPointSize(40);
    lf.setBold(true);
    logo->setFont(lf);
    logo->setStyleSheet(QStringLiteral("color: #2f5f3f;"));
    logo->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(m_centre);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setAlignment(Qt::AlignCenter);
    m_runs = new QTextEdit(m_centre);
    m_runs->setObjectName(QStringLiteral("edtRuns"));
    m_runs->setReadOnly(true);
    m_runs->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_runs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_runs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_runs->setFrameShape(QFrame::Box);
    m_nextStep = new QLabel(m_centre);
    m_nextStep->setObjectName(QStringLiteral("lblNextStep"));
    m_nextStep->setAlignment(Qt::AlignCenter);
    m_nextStep->setStyleSheet(QStringLiteral("color: #2f5f3f; font-weight: bold;"));
    m_nextStep->hide();
    auto* box = new QVBoxLayout(m_centre);
    box->addWidget(logo);
    box->addWidget(m_version);
    box->addWidget(m_runs);
    box->addWidget(m_nextStep);
    m_centre->setFixedSize(520, 260);

    m_status1 = new QLabel(this);
    m_status1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    auto* status2 = new QLabel(QStringLiteral("LARK - Payroll System"), this);
    m_status3 = new QLabel(this);
    m_status3->setObjectName(QStringLiteral("StatusBar1Panel3"));
    statusBar()->addWidget(m_status1, 2);
    statusBar()->addWidget(status2, 1);
    statusBar()->addWidget(m_status3, 1);

    setCommand(QStringLiteral("ChangeCompany1"), [this] { changeCompany1Click(); });
    setCommand(QStringLiteral("LofOff1"), [this] { lofOff1Click(); });
    setCommand(QStringLiteral("ExitfromSystem1"), [this] { close(); });
    setCommand(QStringLiteral("LoadHelpFile1"), [this] { loadHelpFile1Click(); });
    setCommand(QStringLiteral("UpdatesHistory1"), [this] { updatesHistory1Click(); });
    setCommand(QStringLiteral("About1"), [this] { about1Click(); });
    setCommand(QStringLiteral("Options1"), [this] { options1Click(); });
    setCommand(QStringLiteral("Users1"), [this] {
        UserAccounts accounts(m_ctx.data->pay(), *m_ctx.settings, m_ctx.fingerprints);
        UsersWindow window(accounts, m_ctx.fingerprints, this);
        window.exec();
    });
    setCommand(QStringLiteral("MenuSecurity1"), [this] {
        MenuSecurityWindow window(m_ctx.data->pay(), this);
        window.exec();
        m_menuLevels = readMenuLevels(m_ctx.data->pay());
        applyMenuSecurity();
    });

    resize(900, 640);
    setMinimumSize(minimumMainWindowSize(m_centre->size()));
    companyOpened();
}

void MainWindow::buildMenu()
{
    for (const Menu& menu : menus()) {
        QMenu* top = menuBar()->addMenu(caption(menu.caption));
        top->setObjectName(QString::fromLatin1(menu.name));
        if (QString::fromLatin1(menu.name) == u"Help1")
            top->menuAction()->setShortcut(QKeySequence(Qt::Key_F1));
        for (const Item& item : menu.items) {
            if (QString::fromLatin1(item.name) == u"-") {
                top->addSeparator();
                continue;
            }
            auto sub = std::find_if(menu.subs.begin(), menu.subs.end(),
                                    [&](const auto& s) { return qstrcmp(s.first, item.name) == 0; });
            if (sub != menu.subs.end()) {
                QMenu* m = top->addMenu(caption(item.caption));
                m->setObjectName(QString::fromLatin1(item.name));
                m_secondLevel.insert(QString::fromLatin1(item.name));
                m_items[QString::fromLatin1(item.name)] = m->menuAction();
                m->menuAction()->setObjectName(QString::fromLatin1(item.name));
                for (const Item& s : sub->second) {
                    QAction* a = m->addAction(caption(s.caption));
                    a->setObjectName(QString::fromLatin1(s.name));
                    a->setEnabled(false);
                    m_items[QString::fromLatin1(s.name)] = a;
                }
                continue;
            }
            QAction* a = top->addAction(caption(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            a->setEnabled(false);
            a->setVisible(!item.hidden);
            m_items[QString::fromLatin1(item.name)] = a;
            m_secondLevel.insert(QString::fromLatin1(item.name));
        }
    }
    assignMnemonics(menuBar()->actions());

    // F10 takes the keyboard to the menu bar, opening its first menu.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("scMenuBar"));
    connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled()) {
                menuBar()->setFocus(Qt::ShortcutFocusReason);
                menuBar()->setActiveAction(a);
                return;
            }
    });
}

QString MainWindow::itemCaption(const QString& name) const
{
    const QAction* a = menuItem(name);
    return a ? plainCaption(a) : QString();
}

QAction* MainWindow::menuItem(const QString& name) const
{
    const auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

void MainWindow::setCommand(const QString& name, std::function<void()> command)
{
    QAction* a = menuItem(name);
    if (!a)
        return;
    a->disconnect(this);
    connect(a, &QAction::triggered, this, [this, command] {
        try {
            command();
        } catch (const Error& e) {
            showError(e);
        }
        showCurrentRuns();
    });
    m_commands.insert(name);
    a->setEnabled(!m_secondLevel.count(name) || menuItemAllowed(m_menuLevels, name, m_user.securityLevel));
}

QAction* MainWindow::placeMenuItem(const QString& group, const QString& name, const QString& caption)
{
    // The last menu named `group`, in menu order, at any depth.
    QMenu* parent = nullptr;
    QMenu* parentTop = nullptr;
    std::function<void(QMenu*, QMenu*)> scan = [&](QMenu* menu, QMenu* top) {
        for (QAction* a : menu->actions())
            if (QMenu* sub = a->menu()) {
                if (sub->objectName() == group) {
                    parent = sub;
                    parentTop = top;
                }
                scan(sub, top);
            }
    };
    for (QAction* topAction : menuBar()->actions())
        if (QMenu* top = topAction->menu()) {
            if (top->objectName() == group) {
                parent = top;
                parentTop = top;
            }
            scan(top, top);
        }
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setEnabled(false);
    if (parent)
        parent->addAction(a);
    else
        menuBar()->addAction(a);
    assignMnemonics(parent ? parent->actions() : menuBar()->actions());
    if (parent != parentTop || !parent)
        m_placedTop[name] = parent ? plainCaption(parentTop->menuAction()) : caption;
    m_items[name] = a;
    m_secondLevel.insert(name);
    return a;
}

QList<MenuEntry> MainWindow::menuEntries() const
{
    QList<MenuEntry> out;
    for (QAction* topAction : menuBar()->actions()) {
        QMenu* top = topAction->menu();
        if (!top)
            continue;
        for (QAction* a : top->actions()) {
            MenuEntry e;
            e.name = a->objectName();
            e.topCaption = plainCaption(topAction);
            e.caption = a->isSeparator() ? QStringLiteral("-") : plainCaption(a);
            e.separator = a->isSeparator();
            e.visible = a->isVisible();
            out << e;
        }
    }
    for (const auto& [name, topCaption] : m_placedTop) {
        MenuEntry e;
        e.name = name;
        e.topCaption = topCaption;
        e.caption = plainCaption(m_items.at(name));
        e.visible = true;
        out << e;
    }
    return out;
}

void MainWindow::registerMenuItems()
{
    try {
        shell::registerMenuItems(m_ctx.data->pay(), menuEntries());
    } catch (const Error& e) {
        showError(e);
    }
}

void MainWindow::applyMenuSecurity()
{
    for (const QString& name : m_secondLevel) {
        QAction* a = menuItem(name);
        const bool allowed = menuItemAllowed(m_menuLevels, name, m_user.securityLevel);
        // A sub-menu opens when allowed; its items follow their commands.
        a->setEnabled(allowed && (a->menu() || m_commands.count(name)));
    }
}

void MainWindow::companyOpened()
{
    db::Database& pay = m_ctx.data->pay();
    // Creation steps.
    try {
        fixBonusRates(pay);
    } catch (const Error& e) {
        showError(e);
    }
    // Show steps.
    m_version->setText(versionText(QDate::currentDate()));
    m_fontRatio = screenFontRatio(logicalDpiX());
    m_cmpId->setText(QStringLiteral("[ ") + m_ctx.data->displayName() + QStringLiteral(" ]"));
    try {
        m_status1->setText(readCompanyHeading(pay).name);
    } catch (const Error& e) {
        showError(e);
    }
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        showUpdateNotes(QStringLiteral("whatsNew.upd"), true, *m_ctx.settings, this);
    }
    registerMenuItems();
    activated();
    layoutCentre();
}

void MainWindow::activated()
{
    if (!m_ctx.data || !m_ctx.data->isConnected())
        return;
    applyMenuSecurity();
    const QString attend = m_ctx.settings->get(Keys::AttendType);
    if (QAction* a = menuItem(QStringLiteral("mnuTSSpica")))
        a->setVisible(attend.toLower() == u"spica");
    try {
        m_currency.apply(readCompanyHeading(m_ctx.data->pay()).eurState.value_or(-1));
        showCurrentRuns();
    } catch (const Error& e) {
        showError(e);
    }
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
}

QStringList MainWindow::runLines() const { return m_runs->toPlainText().split(u'\n'); }

QString MainWindow::nextStep() const { return m_nextStep->text(); }

void MainWindow::showCurrentRuns()
{
    if (!m_ctx.data || !m_ctx.data->isConnected())
        return;
    QStringList lines;
    try {
        lines = currentRunLines(m_ctx.data->pay());
    } catch (const Error& e) {
        lines << e.message();
    }
    m_runs->setPlainText(lines.join(u'\n'));
    m_nextStep->setText(nextStepHint(lines));
    m_nextStep->setVisible(!m_nextStep->text().isEmpty());
    QTextCursor all(m_runs->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    all.mergeBlockFormat(centred);
    const int lineHeight = QFontMetrics(m_runs->font()).lineSpacing();
    m_runs->setFixedHeight(qMax(20, lineHeight) * int(lines.size()) + 12);
}

void MainWindow::layoutCentre()
{
    QWidget* c = centralWidget();
    m_cmpId->setGeometry(0, 0, c->width(), 32);
    const int toolBar = m_toolBar->isVisible() ? m_toolBar->height() : 0;
    QPoint at = centrePanelPosition(c->size(), m_centre->size(), toolBar);
    at.setY(qMax(at.y(), 40));
    m_centre->move(at);
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    layoutCentre();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (m_ctx.settings->get(Keys::PopupActive) != 0) {
        PopupNoteWindow pop(*m_ctx.settings, this);
        pop.exec();
    }
    e->accept();
}

bool MainWindow::logIn(bool untilSuccess)
{
    for (;;) {
        std::optional<UserRights> r;
        try {
            r = m_ctx.login->logIn(m_ctx.data->pay());
        } catch (const Error& e) {
            showError(e);
        }
        if (r) {
            m_user = *r;
            m_status3->setText(m_user.userName.isEmpty() && m_user.securityLevel == 0
                                   ? QStringLiteral("Administrator Rights (No Protection)")
                                   : QStringLiteral("User: ") + m_user.userName);
            try {
                m_menuLevels = readMenuLevels(m_ctx.data->pay());
            } catch (const Error& e) {
                m_menuLevels.clear();
                prompter().error(e.message());
            }
            applyMenuSecurity();
            return true;
        }
        if (!untilSuccess)
            return false;
    }
}

void MainWindow::changeCompany1Click()
{
    CompanyChoice choice;
    if (!m_ctx.selectCompany || !m_ctx.selectCompany(choice))
        return;
    QString message;
    if (!m_ctx.data->connect(choice, &message)) {
        prompter().error(message);
        // The company before could not stay open either: nothing to show.
        close();
        return;
    }
    companyOpened();
    logIn(true);
}

void MainWindow::lofOff1Click() { logIn(true); }

QStringList MainWindow::lookupFolders() const
{
    return {ProgramFolder::path(), QCoreApplication::applicationDirPath()};
}

void MainWindow::loadHelpFile1Click()
{
    const QString file = firstExisting(QLatin1String(kHelpFile), lookupFolders());
    if (file.isEmpty()) {
        prompter().error(QStringLiteral("Error Loading Help File. Error #2\r\rFile not Found !"));
        return;
    }
    const bool opened = m_opener ? m_opener(file) : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    if (!opened)
        prompter().error(QStringLiteral("Error Loading Help File. Error #31\r\r") +
                         QStringLiteral("No program on this desktop opens PDF files: install a PDF viewer, or open "
                                        "the manual yourself:\r") +
                         QDir::toNativeSeparators(file));
}

void MainWindow::updatesHistory1Click()
{
    if (showUpdateNotes(QStringLiteral("readme.upd"), false, *m_ctx.settings, this))
        return;
    // No notes of an update in the program folder: the release notes of
    // this version, shipped beside the programs.
    const QString notes = firstExisting(QLatin1String(kReleaseNotesFile), lookupFolders());
// opens-file: the release notes shipped beside the programs
    QFile f(notes);
    if (notes.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    ReadMeWindow window(QString::fromUtf8(f.readAll()).split(u'\n'), this);
    window.setWindowTitle(QStringLiteral("Updates History"));
    window.exec();
}

void MainWindow::about1Click()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("frmAbout"));
    about.setWindowTitle(QStringLiteral("About"));
    auto* product = new QLabel(QStringLiteral("LARK - Zevev & Viravidu Radurizazadi"), &about);
    QFont f = product->font();
    f.setBold(true);
    product->setFont(f);
    auto* version = new QLabel(m_version->text(), &about);
    version->setObjectName(QStringLiteral("lblAboutVersion"));
    auto* comment = new QLabel(m_status1->text(), &about);
    comment->setObjectName(QStringLiteral("lblAboutComment"));
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(ok, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    auto* box = new QVBoxLayout(&about);
    box->addWidget(product);
    box->addWidget(version);
    box->addWidget(comment);
    box->addWidget(ok);
    about.exec();
}

void MainWindow::options1Click()
{
    if (!m_options)  // created once and kept
        m_options = new OptionsWindow(*m_ctx.settings, this);
    m_options->exec();
}

}  // namespace lark::shell
