// The company selection dialog and the main window, driven headless.
#include "DemoCompany.h"
#include "core/ProgramFolder.h"
#include "shell/MainState.h"
#include "core/Prompter.h"
#include "core/forms/MessageBoxPrompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "database/SchemaManager.h"
#include "shell/forms/CompanyChooser.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/ReadMeWindow.h"
#include "shell/forms/Startup.h"
#include "shell/forms/OptionsWindow.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using namespace lark;
using namespace lark::shell;
using lark::test::screenshotFolder;

class TestShellForms : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<db::DataSourceRegistry> m_sources;
    std::unique_ptr<db::Database> m_registry;
    std::unique_ptr<CompanySelection> m_logic;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void init()
    {
        static int n = 0;
        m_home = m_tmp.filePath(QStringLiteral("home%1").arg(++n));
        QDir().mkpath(m_home);
        ProgramFolder::init(m_home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + "/config"));
        m_settings = std::make_unique<Settings>(m_home + "/larkset.ini");
        m_settings->set(Keys::PopupActive, 0);
        m_sources = std::make_unique<db::DataSourceRegistry>();
        m_registry = db::CompanyRegistry::openOrCreate(m_settings->registryDatabasePath());
        m_logic = std::make_unique<CompanySelection>(*m_registry, *m_settings, *m_sources);
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup()
    {
        setPrompter(nullptr);
        m_logic.reset();
        m_registry.reset();
    }

    void firstStartCreatesACompany()
    {
        m_script.answerText("AB C").answerText("AB C Ltd").answerText(m_home + "/db/ABC");
        CompanyChooser dialog(*m_logic);
        dialog.show();
        QTRY_VERIFY(m_script.scriptUsedUp());
        QCOMPARE(m_script.texts(),
                 (QStringList{"LARK will guide you to create a new Payroll Company.\r\rClick OK to continue !",
                              "Enter Unique Code (e.g. DEMO)", "Enter Company Name (e.g. DEMO Ltd.)",
                              "Select Database Folder for [ABC]"}));
        QCOMPARE(dialog.entries(), QStringList{"AB C Ltd"});
        QVERIFY(QFile::exists(m_home + "/db/ABC/lark.db"));
        QCOMPARE(m_sources->find("ABC")->location.database, m_home + "/db/ABC/lark.db");
        QVERIFY(dialog.findChild<QPushButton*>("btnEnter")->isEnabled());
        QCOMPARE(dialog.choice().address, QStringLiteral("ABC"));
        dialog.grab().save(screenshotFolder() + "/company-dialog.png");
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnEnter"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_settings->get(Keys::LastCompany), QStringLiteral("AB C Ltd"));
    }

    void firstStartCanTakeTheDemoCompany()
    {
        m_logic->setDemoFiller([](db::Database& db) { demo::fillDemoCompany(db, demo::DemoOptions()); });
        m_script.answer(Answer::Yes);
        CompanyChooser dialog(*m_logic);
        dialog.show();
        QTRY_VERIFY(m_script.scriptUsedUp());
        QCOMPARE(dialog.entries(), QStringList{"Demo Trading Ltd"});
        QCOMPARE(dialog.choice().address, QStringLiteral("DEMO"));
        DataModule data(*m_sources);
        QVERIFY(data.connect(dialog.choice(), nullptr));
        QCOMPARE(data.pay().scalar("select count(*) from tblEmp").toInt(), 40);
        QVERIFY(!currentRunLines(data.pay()).first().startsWith("<<"));  // pending runs to process
    }

    void existingFileAndCancelledFolderLeaveNoRow()
    {
        m_logic->setLastCompany({});
        db::CompanyRegistry registry(*m_registry);
        registry.add({"Keep Ltd", "KEEP", {}, false});  // not a first start
        CompanyChooser dialog(*m_logic);

        // A database file already there.
        QVERIFY(QDir().mkpath(m_home + "/db/TAKEN"));
        QFile taken(m_home + "/db/TAKEN/lark.db");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("x");
        taken.close();
        m_script.answerText("TAKEN").answerText("Taken Ltd");
        dialog.btnCreateClick();
        QCOMPARE(m_script.lastText(), QStringLiteral("Cannot Create Database File.\r\rError Creating New Company !"));
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        QVERIFY(!registry.findByCode("TAKEN"));

        // The folder choice cancelled: the file stays, no row; the same code
        // again then meets the file.
        m_script.clear();
        m_script.answerText("NEWCO").answerText("New Co").cancelText();
        dialog.btnCreateClick();
        QVERIFY(QFile::exists(m_home + "/db/NEWCO/lark.db"));
        QVERIFY(!registry.findByCode("NEWCO"));
        m_script.answerText("NEWCO").answerText("New Co");
        dialog.btnCreateClick();
        QCOMPARE(m_script.lastText(), QStringLiteral("Cannot Create Database File.\r\rError Creating New Company !"));
        QCOMPARE(dialog.entries(), QStringList{"Keep Ltd"});

        // A code that cannot be a folder name.
        m_script.clear();
        m_script.answerText("../x");
        dialog.btnCreateClick();
        QVERIFY(m_script.lastText().contains("letters, digits"));
        QVERIFY(m_script.scriptUsedUp());
    }

    void nameWithALineBreakIsRefused()
    {
        db::CompanyRegistry registry(*m_registry);
        registry.add({"Keep Ltd", "KEEP", {}, false});  // not a first start
        CompanyChooser dialog(*m_logic);
        m_script.answerText("LB").answerText("Acme\nLtd");
        dialog.btnCreateClick();
        QVERIFY(m_script.scriptUsedUp());
        QCOMPARE(m_script.lastText(), QStringLiteral("A company name cannot hold a line break (found after \"Acme\").\r\r"
                                                     "Error Creating New Company !"));
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        QVERIFY(!registry.findByCode("LB"));
        QVERIFY(!QFileInfo::exists(m_home + "/db/LB"));
        QCOMPARE(dialog.entries(), QStringList{"Keep Ltd"});
    }

    // Enter in the list enters the company of the current row, as the
    // default "Enter LARK" does; the arrows move the row.
    void enterPicksTheCompany_data()
    {
        QTest::addColumn<int>("downs");  // Down presses from the last company
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the last-used company, Return") << 0 << int(Qt::Key_Return) << "ALPHA";
        QTest::newRow("one down, keypad Enter") << 1 << int(Qt::Key_Enter) << "BETA";
        QTest::newRow("past the end stays on the last") << 5 << int(Qt::Key_Return) << "GAMMA";
    }
    void enterPicksTheCompany()
    {
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        db::CompanyRegistry registry(*m_registry);
        registry.add({"Alpha Ltd", "ALPHA", {}, false});
        registry.add({"Beta Ltd", "BETA", {}, false});
        registry.add({"Gamma Ltd", "GAMMA", {}, false});
        m_logic->setLastCompany("Alpha Ltd");
        CompanyChooser dialog(*m_logic);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* list = lark::test::child<QListWidget>(dialog, "lstCompanies");
        list->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.choice().address, chosen);
        QVERIFY(m_script.texts().isEmpty());
    }

    void hiddenCompaniesShowOnlyWithShowAll()
    {
        db::CompanyRegistry registry(*m_registry);
        registry.add({"Alpha Ltd", "ALPHA", {}, false});
        registry.add({"O'Brien Ltd", "OBR", {}, false});
        CompanyChooser dialog(*m_logic);
        dialog.selectName("O'Brien Ltd");
        dialog.hideCompanyClick();
        QCOMPARE(dialog.entries(), QStringList{"Alpha Ltd"});
        dialog.findChild<QCheckBox*>("chkShowAll")->setChecked(true);
        QCOMPARE(dialog.entries(), (QStringList{"Alpha Ltd", "O'Brien Ltd (*H*)"}));
        dialog.selectName("O'Brien Ltd");
        dialog.unhideCompanyClick();
        dialog.findChild<QCheckBox*>("chkShowAll")->setChecked(false);
        QCOMPARE(dialog.entries(), (QStringList{"Alpha Ltd", "O'Brien Ltd"}));
    }

    // The configuration panel shows the selected company and Save writes the
    // row it shows, found by that row's own name; a change left in the panel
    // when another company is selected is saved or dropped as the user says.
    void configurePanelFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("editFirst");   // typed into Alpha's name before selecting Beta; empty: nothing
        QTest::addColumn<int>("answer");          // to the question on Alpha's change; -1: no question
        QTest::addColumn<QString>("editSecond");  // typed into Beta's name before Save; empty: nothing
        QTest::addColumn<QStringList>("rows");    // name=code of every registry row afterwards

        QTest::newRow("nothing typed") << QString() << -1 << QString()
                                       << QStringList{"Alpha Ltd=ALPHA", "Beta Ltd=BETA"};
        QTest::newRow("Beta edited") << QString() << -1 << QString("Beta Trading")
                                     << QStringList{"Alpha Ltd=ALPHA", "Beta Trading=BETA"};
        QTest::newRow("Alpha's change dropped") << QString("Alpha Holdings") << int(Answer::No) << QString()
                                                << QStringList{"Alpha Ltd=ALPHA", "Beta Ltd=BETA"};
        QTest::newRow("Alpha's change saved, Beta edited")
            << QString("Alpha Holdings") << int(Answer::Yes) << QString("Beta Trading")
            << QStringList{"Alpha Holdings=ALPHA", "Beta Trading=BETA"};
    }

    void configurePanelFollowsTheSelection()
    {
        QFETCH(QString, editFirst);
        QFETCH(int, answer);
        QFETCH(QString, editSecond);
        QFETCH(QStringList, rows);
        using lark::test::child;

        db::CompanyRegistry registry(*m_registry);
        registry.add({"Alpha Ltd", "ALPHA", {}, false});
        registry.add({"Beta Ltd", "BETA", {}, false});
        m_logic->setLastCompany("Alpha Ltd");
        CompanyChooser dialog(*m_logic);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        auto* list = child<QListWidget>(dialog, "lstCompanies");
        auto* name = child<QLineEdit>(dialog, "edtCmpName");
        auto* dsn = child<QLineEdit>(dialog, "edtDsn");
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Alpha Ltd"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnConfigure"), Qt::LeftButton);
        QVERIFY(child<QWidget>(dialog, "pnlConfig")->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Alpha Ltd"));
        QCOMPARE(dsn->text(), QStringLiteral("ALPHA"));
        if (!editFirst.isEmpty()) {
            name->selectAll();
            QTest::keyClicks(name, editFirst);
        }

        if (answer >= 0)
            m_script.answer(Answer(answer));
        QListWidgetItem* beta = list->item(1);
        QCOMPARE(beta->text(), QStringLiteral("Beta Ltd"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(beta).center());
        QVERIFY(m_script.scriptUsedUp());
        if (answer >= 0)
            QCOMPARE(m_script.lastText(), QStringLiteral("Save the changes to the company Alpha Ltd ?"));
        else
            QVERIFY(m_script.shown().empty());
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Beta Ltd"));
        QVERIFY(child<QWidget>(dialog, "pnlConfig")->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Beta Ltd"));
        QCOMPARE(dsn->text(), QStringLiteral("BETA"));

        if (!editSecond.isEmpty()) {
            name->selectAll();
            QTest::keyClicks(name, editSecond);
        }
        QTest::mouseClick(child<QPushButton>(dialog, "btnSave"), Qt::LeftButton);
        QVERIFY(!child<QWidget>(dialog, "pnlConfig")->isVisible());

        QStringList stored;
        for (const db::CompanyEntry& e : registry.list(true)) {
            stored << e.name + u'=' + e.dbPath;
            QVERIFY(!e.hidden);
        }
        QCOMPARE(stored, rows);
        QCOMPARE(list->currentItem()->text(), rows.at(1).section(u'=', 0, 0));  // the saved row stays selected
    }

    void mainWindowShowsCompanyRunsAndMenu()
    {
        db::createCompany(*m_registry, *m_sources, {"ACME", "Acme Ltd", {}});
        DataModule data(*m_sources);
        QString message;
        QVERIFY2(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, &message), qPrintable(message));
        data.pay().exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                        {"M", 2026, 12, QDate(2026, 12, 1), QDate(2026, 12, 31)});
        data.pay().exec("update tblCmp set Eur_State = ?", {0});
        OpenAuthenticator login;
        ShellContext ctx{m_settings.get(), &data, &login, nullptr, {}};
        MainWindow main(ctx);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.logIn(false));
        QCOMPARE(main.user().levelText, QStringLiteral("Administrator"));
        QCOMPARE(main.user().securityLevel, 0);
        QCOMPARE(main.findChild<QLabel*>("lblCmpId")->text(), QStringLiteral("[ Acme Ltd ]"));
        QCOMPARE(main.findChild<QLabel*>("StatusBar1Panel1")->text(), QStringLiteral("Acme Ltd"));
        QCOMPARE(main.runLines(), QStringList{"Monthly   : 2026 Process 12 (01/12/2026 - 31/12/2026) Pending"});
        QCOMPARE(main.currency().primary, QStringLiteral("Lm"));

        // Every item is there by name; hidden ones are hidden; unbuilt ones disabled.
        for (const char* name : {"mnuCmpSet", "PayrollRun1", "Standard1", "mnuOKAPayslip", "Users1", "MenuSecurity1",
                                 "EuroDataConversionUtility1", "ExitfromSystem1", "mnuTSSpica"})
            QVERIFY2(main.menuItem(name), name);
        QVERIFY(!main.menuItem("FixedPayrollData1")->isVisible());
        QVERIFY(!main.menuItem("DefineLedgerACsFieldLevel1")->isVisible());
        QVERIFY(!main.menuItem("mnuTSSpica")->isVisible());
        QVERIFY(!main.menuItem("PayrollRun1")->isEnabled());
        QVERIFY(main.menuItem("Options1")->isEnabled());
        QCOMPARE(main.itemCaption("mnuTS1"), QStringLiteral("Time && Space Attendance Workout"));
        QCOMPARE(main.nextStep(), QString());
        main.grab().save(screenshotFolder() + "/main-window.png");

        // A command attached later enables its item and refreshes the panel.
        main.setCommand("FinalPayrollRun1", [&] { data.pay().exec("update tblPayrun set Final = ?", {true}); });
        QVERIFY(main.menuItem("FinalPayrollRun1")->isEnabled());
        main.menuItem("FinalPayrollRun1")->trigger();
        QCOMPARE(main.runLines(),
                 QStringList{"Monthly   : 2026 all final - initialise 2027 (Setup Files -> Initialise Payroll Year)"});
        QCOMPARE(main.nextStep(), QStringLiteral("Next step: Setup Files \u2192 Initialise Payroll Year"));

        // The time-and-attendance item follows the setting at activation.
        m_settings->set(Keys::AttendType, "SPICA");
        data.pay().exec("update tblCmp set Eur_State = ?", {3});
        main.companyOpened();
        QVERIFY(main.menuItem("mnuTSSpica")->isVisible());
        QCOMPARE(main.currency().primary, QStringLiteral("Lm"));  // 3 changes nothing
    }

    // Every menu and item carries its own Alt letter, F10 opens the first
    // menu, Alt and a menu's letter open that menu.
    void menusAreReachedFromTheKeyboard()
    {
        db::createCompany(*m_registry, *m_sources, {"ACME", "Acme Ltd", {}});
        DataModule data(*m_sources);
        QString message;
        QVERIFY2(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, &message), qPrintable(message));
        OpenAuthenticator login;
        ShellContext ctx{m_settings.get(), &data, &login, nullptr, {}};
        MainWindow main(ctx);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(main.logIn(false));
        QCOMPARE(main.runLines(), QStringList{"<< No Current Run >> "});
        QCOMPARE(main.nextStep(), QStringLiteral("Next step: Setup Files \u2192 Initialise Payroll Year"));

        // Qt's own reading of each caption gives the letter; siblings differ.
        std::function<void(const QList<QAction*>&, const QString&)> check = [&](const QList<QAction*>& actions,
                                                                                  const QString& where) {
            QSet<int> letters;
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(where + ": " + a->text()));
                QVERIFY2(!letters.contains(key[0].toCombined()), qPrintable(where + ": " + a->text()));
                letters.insert(key[0].toCombined());
                if (a->menu())
                    check(a->menu()->actions(), a->text());
            }
        };
        check(main.menuBar()->actions(), "menu bar");
        QCOMPARE(main.menuItem("ExitfromSystem1")->text(), QStringLiteral("E&xit from System"));  // its own letter kept
        // Menu security still knows the items by their captions.
        QStringList names;
        for (const MenuEntry& e : main.menuEntries())
            if (e.name == u"mnuTS1" || e.name == u"PayrollRun1")
                names << e.topCaption + "->" + e.caption;
        QCOMPARE(names, (QStringList{"Payroll Process->Time && Space Attendance Workout",
                                     "Payroll Process->Process Payroll"}));

        QTest::keyClick(&main, Qt::Key_F10);
        QTRY_COMPARE(main.menuBar()->activeAction(), main.menuBar()->actions().first());
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();

        QAction* payroll = main.findChild<QMenu*>("PayrollProcess1")->menuAction();
        const QKeySequence alt = QKeySequence::mnemonic(payroll->text());
        QTest::keyClick(&main, alt[0].key(), alt[0].keyboardModifiers());
        QTRY_COMPARE(main.menuBar()->activeAction(), payroll);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Escape in a message box answers the box and leaves the window under it open.
    void escapeClosesOnlyTheMessageBox()
    {
        MessageBoxPrompter boxes;
        setPrompter(&boxes);
        QDialog under;
        under.setObjectName("frmUnder");
        under.show();
        QVERIFY(QTest::qWaitForWindowActive(&under));
        std::optional<Answer> answer;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                press.stop();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        press.start(10);
        answer = prompter().ask(MessageKind::Confirmation, "Finalise ?", Buttons::YesNo, {});
        QCOMPARE(answer, std::optional<Answer>(Answer::No));
        QVERIFY(under.isVisible());
        press.start(10);
        prompter().information("Done.");
        QVERIFY(under.isVisible());
        setPrompter(&m_script);
    }

    void helpAndUpdateNotes()
    {
        db::createCompany(*m_registry, *m_sources, {"ACME", "Acme Ltd", {}});
        DataModule data(*m_sources);
        QVERIFY(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, nullptr));
        OpenAuthenticator login;
        MainWindow main({m_settings.get(), &data, &login, nullptr, {}});
        // The manual built beside the programs opens; a copy in the program
        // folder comes first; a viewer that cannot open it is reported.
        QString opened;
        bool viewerWorks = true;
        main.setFileOpener([&](const QString& path) {
            opened = path;
            return viewerWorks;
        });
        const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath("lark_doc.pdf");
        QVERIFY2(QFileInfo(installed).size() > 10000, qPrintable(installed));
        main.loadHelpFile1Click();
        QCOMPARE(opened, installed);
        QVERIFY(m_script.texts().isEmpty());
        QVERIFY(QFile::copy(installed, m_home + "/lark_doc.pdf"));
        main.loadHelpFile1Click();
        QCOMPARE(opened, m_home + "/lark_doc.pdf");
        viewerWorks = false;
        main.loadHelpFile1Click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Error Loading Help File. Error #31\r\rNo program on this "
                                                     "desktop opens PDF files: install a PDF viewer, or open the manual "
                                                     "yourself:\r") +
                                          m_home + "/lark_doc.pdf");
        QCOMPARE(firstExisting("lark_doc.pdf", {m_home + "/db"}), QString());  // none there: "File not Found !"

        // Update notes: the window will not close until "read" is ticked.
        QFile notes(m_home + "/whatsNew.upd");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Version 4.1.3\nNew: PostgreSQL companies\n");
        notes.close();
        m_settings->set(Keys::PopupActive, 0);
        bool sawWindow = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<ReadMeWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            sawWindow = true;
            auto* close = w->findChild<QPushButton*>("btnClose");
            QVERIFY(!close->isEnabled());
            w->close();
            QVERIFY(w->isVisible());
            w->findChild<QCheckBox*>("chkRead")->setChecked(true);
            QVERIFY(close->isEnabled());
            close->click();
        });
        QVERIFY(showUpdateNotes("whatsNew.upd", true, *m_settings, &main));
        QVERIFY(sawWindow);
        QVERIFY(!QFile::exists(m_home + "/whatsNew.upd"));
        QCOMPARE(m_settings->get(Keys::PopupActive), 1);
        QVERIFY(!showUpdateNotes("readme.upd", false, *m_settings, &main));

        // "Updates History" without update notes: the release notes shipped
        // beside the programs.
        QString history;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<ReadMeWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            history = w->windowTitle() + u'|' + w->findChild<QPlainTextEdit*>("memReadMe")->toPlainText();
            w->findChild<QCheckBox*>("chkRead")->setChecked(true);
            w->findChild<QPushButton*>("btnClose")->click();
        });
        main.updatesHistory1Click();
        QVERIFY2(history.startsWith("Updates History|") && history.contains("Release notes"),
                 qPrintable(history.left(200)));
    }

    void closingNoticeKeepsTheChoice()
    {
        m_settings->set(Keys::PopupActive, 1);
        PopupNoteWindow pop(*m_settings);
        pop.findChild<QCheckBox*>("chkDontShow")->setChecked(true);
        pop.findChild<QPushButton*>("btnClose")->click();
        QCOMPARE(m_settings->get(Keys::PopupActive), 0);
    }

    void optionsKeepThePrinter()
    {
        OptionsWindow options(*m_settings, nullptr, QStringList{"Office Laser", "Cheques"});
        auto* box = options.findChild<QComboBox*>("cmbDefPrn");
        QCOMPARE(box->itemText(0), QStringLiteral("Windows Default"));
        QCOMPARE(box->currentText(), QStringLiteral("Windows Default"));  // nothing saved yet
        box->setCurrentText("Cheques");
        options.reject();
        QCOMPARE(m_settings->get(Keys::DefaultPrinter), QStringLiteral("Cheques"));
        OptionsWindow gone(*m_settings, nullptr, QStringList{"Office Laser"});
        QCOMPARE(gone.findChild<QComboBox*>("cmbDefPrn")->currentIndex(), -1);
    }

    void damagedCompanyEndsStartUp()
    {
        QVERIFY(QDir().mkpath(m_home + "/db/BROKEN"));
        QFile f(m_home + "/db/BROKEN/lark.db");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this file was damaged");
        f.close();
        db::ConnectionSpec location;
        location.database = f.fileName();
        m_sources->write({"BROKEN", location});
        db::CompanyRegistry(*m_registry).add({"Broken Ltd", "BROKEN", {}, false});
        m_registry.reset();  // the start-up opens the registry itself
        StartupOptions options;
        options.selectCompany = [](CompanySelection&, CompanyChoice& c) {
            c = {"Broken Ltd", "BROKEN", {}, "ODBC"};
            return true;
        };
        options.run = [](MainWindow&) { return 0; };
        QCOMPARE(runLarkMain(options), 1);
        QVERIFY2(m_script.lastText().startsWith(
                     "Cannot Open Database BROKEN\r\rDatabase File Not Found or Database File is Corrupted !\r\r"),
                 qPrintable(m_script.lastText()));
    }

    void startUpOpensTheChosenCompany()
    {
        db::createCompany(*m_registry, *m_sources, {"GOOD", "Good Ltd", {}});
        m_registry.reset();
        StartupOptions options;
        options.selectCompany = [](CompanySelection&, CompanyChoice& c) {
            c = {"Good Ltd", "GOOD", {}, "ODBC"};
            return true;
        };
        QString shown;
        options.run = [&](MainWindow& main) {
            shown = main.findChild<QLabel*>("lblCmpId")->text();
            return 7;
        };
        QCOMPARE(runLarkMain(options), 7);
        QCOMPARE(shown, QStringLiteral("[ Good Ltd ]"));
        options.selectCompany = [](CompanySelection&, CompanyChoice&) { return false; };
        QCOMPARE(runLarkMain(options), 0);
    }
};

QTEST_MAIN(TestShellForms)
#include "tst_shell_forms.moc"
