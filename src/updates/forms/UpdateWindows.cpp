#include "updates/forms/UpdateWindows.h"

#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::updates {

UpdatePlaces UpdatePlaces::ofProgramFolder()
{
    UpdatePlaces p;
    p.iniPath = ProgramFolder::file(QStringLiteral("update.ini"));
    p.stagingFolder = ProgramFolder::file(QStringLiteral("update"));
    p.currentVersion = QCoreApplication::applicationVersion();
    if (p.currentVersion.isEmpty())
        p.currentVersion = QStringLiteral(LARK_VERSION);
    return p;
}

UpdateSetupWindow::UpdateSetupWindow(const QString& iniPath, SecretStore& secrets, QWidget* parent)
    : QDialog(parent), m_iniPath(iniPath), m_secrets(secrets)
{
    setObjectName(QStringLiteral("UpdateSetupWindow"));
    setWindowTitle(QStringLiteral("Automatic Update Setup"));
    const UpdateSettings s = UpdateSettings::load(iniPath, secrets);
    auto* form = new QFormLayout(this);
    const auto edit = [this](const char* name, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_url = edit("edtUrl", s.url);
    m_proxy = edit("edtProxy", s.proxy);
    m_proxyUser = edit("edtProxyUser", s.proxyUser);
    m_proxyPass = edit("edtProxyPass", s.proxyPass);
    m_proxyPass->setEchoMode(QLineEdit::Password);
    m_auto = new QCheckBox(QStringLiteral("Check for updates on Startup"), this);
    m_auto->setObjectName(QStringLiteral("chkAuto"));
    m_auto->setChecked(s.autoCheck);
    form->addRow(QStringLiteral("Update Source"), m_url);
    form->addRow(QStringLiteral("Proxy"), m_proxy);
    form->addRow(QStringLiteral("Proxy User"), m_proxyUser);
    form->addRow(QStringLiteral("Proxy Password"), m_proxyPass);
    form->addRow(m_auto);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(480, height());
}

bool UpdateSetupWindow::save()
{
    UpdateSettings s;
    s.url = m_url->text();
    s.proxy = m_proxy->text();
    s.proxyUser = m_proxyUser->text();
    s.proxyPass = m_proxyPass->text();
    s.autoCheck = m_auto->isChecked();
    QString error;
    if (!s.save(m_iniPath, m_secrets, &error)) {
        prompter().error(QStringLiteral("The update settings could not be written.\r\r") + error, windowTitle());
        return false;
    }
    return true;
}

UpdateWindow::UpdateWindow(UpdatePlaces places, SecretStore& secrets, QWidget* parent)
    : QDialog(parent), m_places(std::move(places)), m_secrets(secrets)
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(QStringLiteral("LARK - Automatic Update"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("LARK - Update Manager"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    layout->addWidget(heading);
    auto* group = new QGroupBox(QStringLiteral("Update Status"), this);
    auto* inner = new QVBoxLayout(group);
    m_status = new QListWidget(group);
    m_status->setObjectName(QStringLiteral("lstStatus"));
    inner->addWidget(m_status);
    layout->addWidget(group);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* setup = button("btnSetup", QStringLiteral("Setup"));
    m_checkNow = button("btnCheckNow", QStringLiteral("Check Now"));
    m_forced = button("btnForced", QStringLiteral("Forced Update"));
    QPushButton* close = button("btnClose", QStringLiteral("Close"));
    layout->addLayout(buttonRow({setup, m_checkNow, m_forced}, {close}));
    resize(560, 380);
    connect(setup, &QPushButton::clicked, this, [this] {
        UpdateSetupWindow w(m_places.iniPath, m_secrets, this);
        w.exec();
    });
    connect(m_checkNow, &QPushButton::clicked, this, [this] { check(false); });
    connect(m_forced, &QPushButton::clicked, this, [this] { check(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QStringList UpdateWindow::statusLines() const
{
    QStringList out;
    for (int i = 0; i < m_status->count(); ++i)
        out << m_status->item(i)->text();
    return out;
}

UpdateCheck::Result UpdateWindow::check(bool forced)
{
    const UpdateSettings s = UpdateSettings::load(m_places.iniPath, m_secrets);
    UpdateCheck::Options o;
    o.url = s.url;
    o.proxy = s.proxy;
    o.proxyUser = s.proxyUser;
    o.proxyPass = s.proxyPass;
    o.forced = forced;
    o.currentVersion = m_places.currentVersion;
    o.stagingFolder = m_places.stagingFolder;
    o.publicKey = m_places.publicKey;
    UpdateCheck c(o);
    c.onStatus = [this](const QString& text) {
        m_status->addItem(text);
        m_status->scrollToBottom();
        if (onStatus)
            onStatus(text);
    };
    c.onProgress = [this](const QString& text) {
        if (m_status->count() > 0)
            m_status->item(m_status->count() - 1)->setText(text);
    };
    m_checkNow->setEnabled(false);
    m_forced->setEnabled(false);
    const UpdateCheck::Result r = c.run();
    m_checkNow->setEnabled(true);
    m_forced->setEnabled(true);
    return r;
}

void checkAtStart(const UpdatePlaces& places, SecretStore& secrets, QWidget* parent)
{
    try {
        if (!UpdateSettings::load(places.iniPath, secrets).autoCheck)
            return;
        auto* w = new UpdateWindow(places, secrets, parent);
        bool shown = false;
        w->onStatus = [w, &shown](const QString& text) {
            const QString t = text.toLower();
            if (t.contains(u"new version") && !shown) {
                shown = true;
                w->show();
            } else if (t.contains(u"control file not found")) {
                prompter().warning(
                    QStringLiteral("LARK Automatic Update Control ! WARNING !\r\rCannot locate Update Control File !\r\r"
                                   "Make sure that you are connected to the Internet and that the Setup for Automatic "
                                   "Updates is correct.\r\rTo access Automatic Updates Setup: \rClick System -> Check "
                                   "for Updates from the Main Menu and then Click \"Setup\"\r\rIn case of any "
                                   "difficulties please contact Corvane"));
            }
            // No connection says nothing at start: a clerk offline (or
            // behind a firewall) would be told at every start; "Check for
            // Updates" tells it when asked.
        };
        w->check(false);
        w->onStatus = nullptr;
        if (shown)
            w->setAttribute(Qt::WA_DeleteOnClose);
        else
            delete w;
    } catch (...) {
        // The start-up check never stops larkmain.
    }
}

}  // namespace lark::updates
