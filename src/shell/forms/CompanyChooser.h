#pragma once
// The company selection dialog: pick, create, configure, hide and un-hide
// companies. OK (accept) means a company was confirmed; choice() then says
// which.

#include "shell/CompanySelection.h"
#include "shell/Session.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace lark::shell {

class CompanyChooser : public QDialog {
    Q_OBJECT
public:
    CompanyChooser(CompanySelection& logic, QWidget* parent = nullptr);

    // Opens the list, preselects the company last entered and shows the
    // dialog modally (the first start goes straight into creating a
    // company). Returns the dialog's result.
    int selectCompany();
    CompanyChoice choice() const { return m_choice; }

    // The list as shown, for tests and the context menu.
    QStringList entries() const;
    void selectName(const QString& name);

public Q_SLOTS:
    void btnCreateClick();
    void btnConfigureClick();
    void hideCompanyClick();
    void unhideCompanyClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    // The configuration panel (pnlConfig), shown below the list on "Configure".
    void buildConfigPanel();
    void reopen(const QString& selectName);
    void selectionChanged();
    const db::CompanyEntry* current() const;
    void loadConfig(const db::CompanyEntry& e);
    bool configEdited() const;
    void followSelection();
    void showConfig(bool show);
    // Saves the panel to its row, then selects `selectAfter` (the saved row
    // when empty). False, with the reason shown, when nothing was saved.
    bool saveConfig(const QString& selectAfter = {});

    CompanySelection& m_logic;
    QList<db::CompanyEntry> m_rows;
    CompanyChoice m_choice;
    bool m_firstShowDone = false;

    QListWidget* m_list;
    QCheckBox* m_showAll;
    QPushButton* m_enter;
    QWidget* m_config;
    QLineEdit* m_cfgName;
    QLineEdit* m_cfgDsn;
    QLineEdit* m_cfgPass;
    // The row the panel shows (its name is the row's key) and the values it
    // was loaded with, so that a change can be told and is saved to that row
    // whichever row the list selects meanwhile.
    QString m_cfgRow;
    QString m_cfgLoadedName;
    QString m_cfgLoadedDsn;
    QString m_cfgLoadedPass;
};

}  // namespace lark::shell
