#include "core/forms/ButtonRows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace lark {

QPushButton* namedButton(QWidget* parent, const char* objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* okCancelRow(QDialog* dialog)
{
    auto* ok = namedButton(dialog, "btnOK", QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = namedButton(dialog, "btnCancel", QStringLiteral("Cancel"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttonRow({}, {ok, cancel});
}

QHBoxLayout* printCloseRow(QDialog* dialog, std::function<void()> print)
{
    auto* printButton = namedButton(dialog, "btnPrint", QStringLiteral("Print"));
    printButton->setDefault(true);
    auto* close = namedButton(dialog, "btnClose", QStringLiteral("Close"));
    // Enter on a focused Close closes: only Print elsewhere.
    for (QPushButton* b : {printButton, close})
        b->setAutoDefault(true);
    QObject::connect(printButton, &QPushButton::clicked, dialog, std::move(print));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttonRow({}, {printButton, close});
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* r = new QHBoxLayout;
    for (QWidget* w : left)
        r->addWidget(w);
    r->addStretch();
    for (QWidget* w : right)
        r->addWidget(w);
    return r;
}

}  // namespace lark
