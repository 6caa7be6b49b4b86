#include "shell/forms/SplashWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace lark::shell {

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSPlash"));
    setWindowTitle(QStringLiteral("LARK - Zevev & Viravidu Radurizazadi"));
    setStyleSheet(QStringLiteral("QWidget#frmSPlash { background: #f7fdf4; border: 1px solid #557755; }"));
    auto* title = new QLabel(QStringLiteral("LARK"), this);
    QFont f = title->font();
    f.setPointSize(36);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #2f5f3f;"));
    title->setAlignment(Qt::AlignCenter);
    auto* sub = new QLabel(QStringLiteral("Payroll System"), this);
    sub->setAlignment(Qt::AlignCenter);
    auto* loading = new QLabel(QStringLiteral("Loading ..."), this);
    loading->setObjectName(QStringLiteral("lblLoading"));
    loading->setStyleSheet(QStringLiteral("color: black;"));
    loading->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(40, 30, 40, 20);
    box->addWidget(title);
    box->addWidget(sub);
    box->addSpacing(20);
    box->addWidget(loading);
    resize(380, 220);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

}  // namespace lark::shell
