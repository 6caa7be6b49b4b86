#include "core/forms/MessageBoxPrompter.h"

#include "core/OutputFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace lark {
namespace {

QString shown(const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'); }

QString captionOr(const QString& caption, MessageKind kind)
{
    if (!caption.isEmpty())
        return caption;
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Warning: return QStringLiteral("Warning");
    case MessageKind::Error: return QStringLiteral("Error");
    case MessageKind::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxPrompter::message(MessageKind kind, const QString& text, const QString& caption)
{
    QMessageBox box(iconFor(kind), captionOr(caption, kind), shown(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

Answer MessageBoxPrompter::ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesCancel: set = QMessageBox::Yes | QMessageBox::Cancel; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case Buttons::YesNoDefaultNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(iconFor(kind), captionOr(caption, kind), shown(text), set, QApplication::activeWindow());
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompter::inputText(const QString& caption, const QString& prompt,
                                                     const QString& initial, bool secret)
{
    bool ok = false;
    const QString t = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                            secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

std::optional<QString> MessageBoxPrompter::chooseFile(const QString& caption, const QString& startFolder,
                                                      const QString& filter, bool forSaving)
{
    if (!forSaving) {
        const QString f = QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder, filter);
        if (f.isEmpty())
            return std::nullopt;
        return f;
    }
    // A database, a folder or a path in the companies' database folder is
    // refused and the dialog shown again; an existing file is replaced only
    // when the user says so (asked here, after the refusals, rather than by
    // the dialog before them).
    QString start = startFolder;
    for (;;) {
        const QString f = QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, start, filter, nullptr,
                                                       QFileDialog::DontConfirmOverwrite);
        if (f.isEmpty())
            return std::nullopt;
        start = f;
        const OutputFile::Verdict v = OutputFile::check(f);
        if (v.status == OutputFile::Status::Refused) {
            message(MessageKind::Error, v.reason, caption);
            continue;
        }
        if (v.status == OutputFile::Status::Existing &&
            ask(MessageKind::Warning, OutputFile::replaceQuestion(f), Buttons::YesNo, caption) != Answer::Yes)
            continue;
        return f;
    }
}

std::optional<QString> MessageBoxPrompter::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString f = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

}  // namespace lark
