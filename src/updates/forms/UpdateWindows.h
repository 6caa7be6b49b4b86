#pragma once
// The update window ("LARK - Automatic Update"), its setup window
// ("Automatic Update Setup"), and the check when larkmain's main window is
// first shown.

#include "core/SecretStore.h"
#include "updates/UpdateCheck.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lark::updates {

// Where the update settings and the verified files live, and the version
// installed.
struct UpdatePlaces {
    QString iniPath;        // update.ini of the program folder
    QString stagingFolder;  // update/ of the program folder
    QString currentVersion;
    QByteArray publicKey = builtInPublicKey();
    static UpdatePlaces ofProgramFolder();
};

class UpdateSetupWindow : public QDialog {
    Q_OBJECT
public:
    UpdateSetupWindow(const QString& iniPath, SecretStore& secrets, QWidget* parent = nullptr);
    // Writes the five settings (what OK does); false when they cannot be written.
    bool save();

private:
    QString m_iniPath;
    SecretStore& m_secrets;
    QLineEdit* m_url;
    QLineEdit* m_proxy;
    QLineEdit* m_proxyUser;
    QLineEdit* m_proxyPass;
    QCheckBox* m_auto;
};

class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    UpdateWindow(UpdatePlaces places, SecretStore& secrets, QWidget* parent = nullptr);

    // Runs a check ("Check Now", or "Forced Update" when `forced`), adding
    // each status text to the list.
    UpdateCheck::Result check(bool forced);
    QStringList statusLines() const;

    // Calls `f` with every status text of the next checks (the start-up
    // check watches them).
    std::function<void(const QString&)> onStatus;

private:
    UpdatePlaces m_places;
    SecretStore& m_secrets;
    QListWidget* m_status;
    QPushButton* m_checkNow;
    QPushButton* m_forced;
};

// The check when the main window is first shown: nothing when Auto is no;
// the update window appears only when a new version is announced; a missing
// control file or no connection gives the warnings the clerk knows; other
// errors are swallowed.
void checkAtStart(const UpdatePlaces& places, SecretStore& secrets, QWidget* parent);

}  // namespace lark::updates
