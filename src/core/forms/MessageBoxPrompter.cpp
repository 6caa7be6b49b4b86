#include "core/forms/MessageBoxPrompter.h"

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
    }
    QMessageBox box(iconFor(kind), captionOr(caption, kind), shown(text), set, QApplication::activeWindow());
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
    const QString f = forSaving
        ? QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, startFolder, filter)
        : QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> MessageBoxPrompter::chooseFolder(const QString& caption, const QString& startFolder)
{
    const QString f = QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

}  // namespace lark
