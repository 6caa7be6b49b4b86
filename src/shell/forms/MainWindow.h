#pragma once
// The main window of the payroll program: the whole menu, the open company,
// the current run of every pay frequency, and the run-time state other
// windows read (the user's rights, the currency state).
//
// Commands are attached by name: setCommand("PayrollRun1", ...) enables the
// menu item and runs the function when it is chosen. An item without a
// command stays disabled.

#include "core/Settings.h"
#include "shell/CompanySelection.h"
#include "shell/Login.h"
#include "shell/Session.h"
#include "shell/Users.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <set>

class QLabel;
class QTextEdit;
class QToolBar;

namespace lark::shell {

class OptionsWindow;

// What the main window works with, owned by the program.
struct ShellContext {
    Settings* settings = nullptr;
    DataModule* data = nullptr;
    Authenticator* login = nullptr;
    FingerprintReader* fingerprints = nullptr;
    // Runs the company selection; true when the user confirmed a company,
    // which is then in `choice`.
    std::function<bool(CompanyChoice& choice)> selectCompany;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ShellContext ctx, QWidget* parent = nullptr);

    // The creation and show steps for the open company (run again after a
    // change of company).
    void companyOpened();
    // Rebuilds the current-run panel; the finalise and undo commands call it.
    void showCurrentRuns();
    // Logs a user in; at start-up a failure ends the program, after a change
    // of company or a log-off the dialog comes back until someone logs in.
    bool logIn(bool untilSuccess);

    // Gives every menu item its security row (on each show) and enables
    // each item the user's level allows and that has a command.
    void registerMenuItems();
    void applyMenuSecurity();
    QList<MenuEntry> menuEntries() const;

    QAction* menuItem(const QString& name) const;
    // An item's caption without the short-cut letter's "&" that the menu
    // adds (a caption's own "&&" and marks stay).
    QString itemCaption(const QString& name) const;
    void setCommand(const QString& name, std::function<void()> command);
    // Adds an item (an add-in's) named `name` under the menu named `group`:
    // a top menu or a sub-menu at any depth, the last one of that name in
    // menu order; a new top-level item when no menu has that name. The item
    // is registered in menu security like the items of the top menus.
    QAction* placeMenuItem(const QString& group, const QString& name, const QString& caption);

    // Opens a file in the desktop's viewer (the help file); tests replace it.
    void setFileOpener(std::function<bool(const QString& path)> opener) { m_opener = std::move(opener); }

    const UserRights& user() const { return m_user; }
    const CurrencyState& currency() const { return m_currency; }
    double fontRatio() const { return m_fontRatio; }
    QStringList runLines() const;
    // The next-step line under the panel; empty while a run is current.
    QString nextStep() const;

public Q_SLOTS:
    void changeCompany1Click();
    void lofOff1Click();
    void loadHelpFile1Click();
    void updatesHistory1Click();
    void about1Click();
    void options1Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenu();
    void activated();
    void layoutCentre();
    QStringList lookupFolders() const;

    ShellContext m_ctx;
    UserRights m_user;
    CurrencyState m_currency;
    double m_fontRatio = 1.0;
    bool m_firstShowDone = false;

    std::map<QString, QAction*> m_items;
    std::set<QString> m_commands;         // items with a command attached
    std::set<QString> m_secondLevel;      // items directly in a top menu, and placed items
    std::map<QString, QString> m_placedTop;  // placed items deeper down: the top menu's caption
    std::map<QString, int> m_menuLevels;  // read once per log-in
    QToolBar* m_toolBar = nullptr;
    QWidget* m_centre = nullptr;
    QLabel* m_cmpId = nullptr;
    QLabel* m_version = nullptr;
    QTextEdit* m_runs = nullptr;
    QLabel* m_nextStep = nullptr;
    QLabel* m_status1 = nullptr;
    QLabel* m_status3 = nullptr;
    OptionsWindow* m_options = nullptr;
    std::function<bool(const QString&)> m_opener;
};

}  // namespace lark::shell
