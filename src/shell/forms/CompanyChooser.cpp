/*
 * Runs the company selection dialog on top of CompanySelection, which supplies the company list,
 * the passwords and the create, save, hide and un-hide operations. m_rows holds the entries in the
 * same order as the list widget, so a list row indexes m_rows directly. reopen reloads both
 * together, and selectionChanged then copies the current entry into m_choice, which the caller
 * reads after accept. The configuration panel is tied to one company by name in m_cfgRow, not to
 * the selected row, so a save always goes to the company that was loaded. When the selection moves
 * while the panel is open, followSelection offers to save before loading the next company.
 */
#include "shell/forms/CompanyChooser.h"

#include "core/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::shell {

CompanyChooser::CompanyChooser(CompanySelection& logic, QWidget* parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("frmCmpSel"));
    setWindowTitle(QStringLiteral("LARK - Choose Company"));
    setModal(true);

    auto* heading = new QLabel(QStringLiteral("Choose the payroll company to work on"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading->setFont(f);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstCompanies"));
    // With this policy, the actions added to the list below make up its right-click menu.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->setMinimumSize(360, 220);

    // Each action is parented to the list, so it lives as long as the list, and is connected to
    // the given member slot.
    auto addAction = [&](const char* name, const QString& caption, auto slot) {
        auto* a = new QAction(caption, m_list);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        m_list->addAction(a);
    };
    addAction("CreateNewCompany1", QStringLiteral("Create New Company"), &CompanyChooser::btnCreateClick);
    addAction("ConfigureSelectedCompany1", QStringLiteral("Configure Selected Company"), &CompanyChooser::btnConfigureClick);
    addAction("HideCompany1", QStringLiteral("Hide Company"), &CompanyChooser::hideCompanyClick);
    addAction("UnhideCompany1", QStringLiteral("Un-hide Company"), &CompanyChooser::unhideCompanyClick);

    m_showAll = new QCheckBox(QStringLiteral("Show All"), this);
    m_showAll->setObjectName(QStringLiteral("chkShowAll"));

    m_enter = new QPushButton(QStringLiteral("Enter LARK"), this);
    m_enter->setObjectName(QStringLiteral("btnEnter"));
    m_enter->setDefault(true);
    auto* quit = new QPushButton(QStringLiteral("Quit LARK"), this);
    quit->setObjectName(QStringLiteral("btnQuit"));
    auto* create = new QPushButton(QStringLiteral("Create"), this);
    create->setObjectName(QStringLiteral("btnCreate"));
    auto* configure = new QPushButton(QStringLiteral("Configure"), this);
    configure->setObjectName(QStringLiteral("btnConfigure"));

    buildConfigPanel();

    auto* side = new QVBoxLayout;
    side->addWidget(m_enter);
    side->addWidget(create);
    side->addWidget(configure);
    side->addStretch();
    side->addWidget(quit);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_list);
    left->addWidget(m_showAll);
    top->addLayout(left, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(top);
    main->addWidget(m_config);
    // With a fixed size, the dialog follows its contents, growing when the configuration panel is
    // shown and shrinking when it is hidden.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Reloads with or without hidden companies. The current company stays selected if it is still
    // listed; otherwise reopen falls back to the first row.
    connect(m_showAll, &QCheckBox::toggled, this, [this] {
        const db::CompanyEntry* e = current();
        reopen(e ? e->name : QString());
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    // A double-click enters only while Enter is enabled, that is, while a company is selected.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_enter->isEnabled())
            accept();
    });
    connect(m_enter, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &CompanyChooser::btnCreateClick);
    connect(configure, &QPushButton::clicked, this, &CompanyChooser::btnConfigureClick);
    // The first fill of the list selects the company last entered.
    reopen(m_logic.lastCompany());
}

void CompanyChooser::buildConfigPanel()
{
    m_config = new QWidget(this);
    m_config->setObjectName(QStringLiteral("pnlConfig"));
    auto* form = new QFormLayout;
    m_cfgName = new QLineEdit(m_config);
    m_cfgName->setObjectName(QStringLiteral("edtCmpName"));
    m_cfgName->setMaxLength(50);
    m_cfgDsn = new QLineEdit(m_config);
    m_cfgDsn->setObjectName(QStringLiteral("edtDsn"));
    m_cfgDsn->setMaxLength(150);
    m_cfgPass = new QLineEdit(m_config);
    m_cfgPass->setObjectName(QStringLiteral("edtDbPass"));
    m_cfgPass->setEchoMode(QLineEdit::Password);
    m_cfgPass->setMaxLength(25);
    form->addRow(QStringLiteral("Company Name"), m_cfgName);
    form->addRow(QStringLiteral("ODBC DSN"), m_cfgDsn);
    form->addRow(QStringLiteral("Database Security"), m_cfgPass);
    auto* save = new QPushButton(QStringLiteral("Save"), m_config);
    save->setObjectName(QStringLiteral("btnSave"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_config);
    cancel->setObjectName(QStringLiteral("btnCancelCfg"));
    auto* dbConn = new QPushButton(QStringLiteral("Database Connection"), m_config);
    dbConn->setObjectName(QStringLiteral("btnDbConnection"));
    auto* cfgButtons = new QHBoxLayout;
    cfgButtons->addWidget(dbConn);
    cfgButtons->addStretch();
    cfgButtons->addWidget(save);
    cfgButtons->addWidget(cancel);
    auto* cfgBox = new QVBoxLayout(m_config);
    cfgBox->setContentsMargins(0, 8, 0, 0);
    cfgBox->addLayout(form);
    cfgBox->addLayout(cfgButtons);
    m_config->hide();
    connect(save, &QPushButton::clicked, this, [this] {
        if (saveConfig())
            showConfig(false);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { showConfig(false); });
    // The panel is saved first, and a failed save stops here. The data source is registered only
    // for a non-empty DSN, and an error from registering is shown rather than passed on.
    connect(dbConn, &QPushButton::clicked, this, [this] {
        if (!saveConfig())
            return;
        if (!m_cfgDsn->text().isEmpty()) {
            try {
                m_logic.registerCompanyDataSource(m_cfgDsn->text());
            } catch (const Error& e) {
                showError(e);
            }
        }
    });
}

QStringList CompanyChooser::entries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

const db::CompanyEntry* CompanyChooser::current() const
{
    const int row = m_list->currentRow();
    // currentRow is -1 with no selection; the range check turns that, or any row past m_rows, into
    // null.
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

void CompanyChooser::reopen(const QString& selectName)
{
    m_rows = m_logic.list(m_showAll->isChecked());
    // Signals are blocked while the list is cleared and refilled, so currentRowChanged does not
    // run selectionChanged on a half-built list. selectionChanged is called once at the end
    // instead.
    m_list->blockSignals(true);
    m_list->clear();
    for (const db::CompanyEntry& e : m_rows)
        m_list->addItem(e.displayName());
    // The first row is the default and -1 only for an empty list. The name match ignores case.
    // Example: selecting "demo" among "Acme" and "DEMO" picks row 1; with no match, row 0 is
    // selected.
    int row = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.compare(selectName, Qt::CaseInsensitive) == 0)
            row = i;
    m_list->setCurrentRow(row);
    m_list->blockSignals(false);
    selectionChanged();
}

void CompanyChooser::selectName(const QString& name) { reopen(name); }

void CompanyChooser::selectionChanged()
{
    const db::CompanyEntry* e = current();
    // With no company selected, Enter is disabled, so neither the button nor a double-click can
    // accept.
    m_enter->setEnabled(e != nullptr);
    if (!e)
        return;
    m_choice.displayName = e->displayName();
    m_choice.address = e->dbPath;
    m_choice.connectionType = m_logic.connectionType();
    m_choice.password = CompanySelection::password(*e);
    followSelection();
}

void CompanyChooser::followSelection()
{
    // The open panel shows the selected company. A change typed for the
    // company shown before is saved first or dropped, as the user says.
    const db::CompanyEntry* e = current();
    // Nothing happens while the panel is hidden, when nothing is selected, or when the panel
    // already shows the selected company.
    if (!m_config->isVisible() || !e || e->name == m_cfgRow)
        return;
    const QString next = e->name;
    if (configEdited() &&
        prompter().confirm(QStringLiteral("Save the changes to the company %1 ?").arg(m_cfgRow))) {
        // saveConfig reopens the list with the next company selected, which runs selectionChanged
        // and this method again; by then the panel is no longer edited, so that inner call loads
        // the next company.
        if (!saveConfig(next))
            return;  // the panel keeps the change and the row it belongs to
    }
    // current() is read again because saving reloads m_rows, which leaves the pointer e from above
    // invalid.
    if (const db::CompanyEntry* now = current())
        loadConfig(*now);
}

int CompanyChooser::selectCompany()
{
    const db::CompanyEntry* e = current();
    // The list is refreshed before each exec, keeping the current company or falling back to the
    // one last entered.
    reopen(e ? e->name : m_logic.lastCompany());
    return exec();
}

void CompanyChooser::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show can start the guided creation.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    if (m_logic.registryEmpty()) {
        // After the window is up: the first start guides into creating one.
        QTimer::singleShot(0, this, [this] {
            prompter().information(
                QStringLiteral("LARK will guide you to create a new Payroll Company.\r\rClick OK to continue !"));
            if (m_logic.offersDemo() &&
                prompter().confirm(QStringLiteral("Would you like to start with the demonstration company DEMO "
                                                  "(40 employees, this year's runs and rates) ?\r\r"
                                                  "Click NO to create an empty company of your own."))) {
                // The demo company is selected, and the create step is skipped.
                const QString demo = m_logic.createDemoCompany();
                reopen(demo);
                return;
            }
            btnCreateClick();
        });
    }
}

void CompanyChooser::done(int result)
{
    // The selection is stored as the last company whether the dialog is accepted or rejected.
    if (const db::CompanyEntry* e = current())
        m_logic.setLastCompany(e->name);
    QDialog::done(result);
}

void CompanyChooser::btnCreateClick()
{
    const QString name = m_logic.createCompany();
    const db::CompanyEntry* e = current();
    // An empty name, when nothing was created, keeps the current selection.
    reopen(name.isEmpty() ? (e ? e->name : QString()) : name);
}

void CompanyChooser::btnConfigureClick()
{
    const db::CompanyEntry* e = current();
    if (!e)
        return;
    loadConfig(*e);
    showConfig(true);
}

void CompanyChooser::loadConfig(const db::CompanyEntry& e)
{
    m_cfgRow = e.name;
    // The loaded values are kept so that configEdited can compare the fields with them.
    m_cfgLoadedName = e.name;
    m_cfgLoadedDsn = e.dbPath;
    m_cfgLoadedPass = CompanySelection::password(e);
    m_cfgName->setText(m_cfgLoadedName);
    m_cfgDsn->setText(m_cfgLoadedDsn);
    m_cfgPass->setText(m_cfgLoadedPass);
}

bool CompanyChooser::configEdited() const
{
    // Only the current texts count: a field changed and typed back counts as unedited.
    return m_cfgName->text() != m_cfgLoadedName || m_cfgDsn->text() != m_cfgLoadedDsn ||
           m_cfgPass->text() != m_cfgLoadedPass;
}

void CompanyChooser::showConfig(bool show) { m_config->setVisible(show); }

bool CompanyChooser::saveConfig(const QString& selectAfter)
{
    // The panel's own row, by its name: never whichever row is selected now.
    const QString oldName = m_cfgRow;
    // An empty m_cfgRow means the panel was never loaded, so there is no row to save to.
    if (oldName.isEmpty())
        return false;
    const QString newName = m_cfgName->text().trimmed();
    if (newName.isEmpty()) {
        prompter().error(QStringLiteral("A company name cannot be empty."));
        return false;
    }
    const QString dsn = m_cfgDsn->text().trimmed();
    // The password is kept exactly as typed, while the name and DSN are trimmed.
    const QString pass = m_cfgPass->text();
    try {
        m_logic.save(oldName, newName, dsn, pass);
    } catch (const Error& err) {
        showError(err);
        return false;
    }
    // The panel now shows the row as saved.
    m_cfgRow = m_cfgLoadedName = newName;
    m_cfgLoadedDsn = dsn;
    m_cfgLoadedPass = pass;
    m_cfgName->setText(newName);
    m_cfgDsn->setText(dsn);
    reopen(selectAfter.isEmpty() ? newName : selectAfter);
    return true;
}

void CompanyChooser::hideCompanyClick()
{
    if (const db::CompanyEntry* e = current()) {
        // The name is copied because reopen replaces m_rows, which leaves e invalid. Once hidden,
        // the company drops out unless Show All is checked, and then reopen selects the first row.
        const QString name = e->name;
        m_logic.hide(*e);
        reopen(name);
    }
}

void CompanyChooser::unhideCompanyClick()
{
    if (const db::CompanyEntry* e = current()) {
        // Copied for the same reason as when hiding; an un-hidden company stays listed, so it
        // stays selected.
        const QString name = e->name;
        m_logic.unhide(*e);
        reopen(name);
    }
}

}  // namespace lark::shell
