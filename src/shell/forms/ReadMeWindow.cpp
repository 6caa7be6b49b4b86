#include "shell/forms/ReadMeWindow.h"

#include "core/ProgramFolder.h"
#include "core/forms/ButtonRows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::shell {

ReadMeWindow::ReadMeWindow(const QStringList& lines, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReadMe"));
    setWindowTitle(QStringLiteral("Update Information"));
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("memReadMe"));
    text->setReadOnly(true);
    text->setPlainText(lines.join(u'\n'));
    text->setMinimumSize(520, 320);
    m_read = new QCheckBox(QStringLiteral("I have read this \"What's New\" news"), this);
    m_read->setObjectName(QStringLiteral("chkRead"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setEnabled(false);
    connect(m_read, &QCheckBox::toggled, m_close, &QPushButton::setEnabled);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* box = new QVBoxLayout(this);
    box->addWidget(text);
    box->addLayout(buttonRow({m_read}, {m_close}));
}

void ReadMeWindow::closeEvent(QCloseEvent* e)
{
    if (!m_read->isChecked())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void ReadMeWindow::reject()
{
    if (m_read->isChecked())
        QDialog::reject();
}

bool showUpdateNotes(const QString& file, bool fresh, Settings& settings, QWidget* parent)
{
// opens-file: a read-me text of the program folder
    QFile f(ProgramFolder::file(file));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    if (fresh)
        settings.set(Keys::PopupActive, 1);
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();
    ReadMeWindow window(lines, parent);
    window.exec();
    if (fresh)
        f.remove();
    return true;
}

PopupNoteWindow::PopupNoteWindow(Settings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmPop"));
    setWindowTitle(QStringLiteral("Corvane Recommendations"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgPop"));
    picture->setText(QStringLiteral("<h2>LARK Payroll</h2>"
                                    "<p>Keep a copy of each company's database before you finalise a run,<br>"
                                    "and initialise the new payroll year before its first run.</p>"));
    picture->setMargin(16);
    m_dontShow = new QCheckBox(QStringLiteral("Don't show this message anymore"), this);
    m_dontShow->setObjectName(QStringLiteral("chkDontShow"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, [this] {
        m_settings.set(Keys::PopupActive, m_dontShow->isChecked() ? 0 : 1);
        accept();
    });
    auto* box = new QVBoxLayout(this);
    box->addWidget(picture);
    box->addLayout(buttonRow({m_dontShow}, {close}));
}

}  // namespace lark::shell
