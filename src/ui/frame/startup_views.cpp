/*
 * Builds the two plain windows that runApplication shows in place of the main one: a notice when
 * the instance lock could not be taken, and an error page when start-up threw. Each constructor
 * only lays out its widgets; the caller then centres the window, shows it and enters the event
 * loop. Both rely on the theme being installed beforehand.
 */
#include "ui/frame/startup_views.h"

#include "ui/frame/root_window.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/widgets/role_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

AlreadyRunningView::AlreadyRunningView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alreadyRunning"));
    setWindowTitle(QStringLiteral("VeXo Portal"));
    setWindowIcon(appIcon());
    setAutoFillBackground(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    // This stretch and its twin at the end share the spare height equally, keeping the block
    // vertically centred.
    col->addStretch(1);
    col->addWidget(new VIcon(QStringLiteral("copy_all_rounded"), 44, VColor::warn, this), 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto *title = vLabel(QStringLiteral("VeXo Portal is already running"), TextRole::body, this);
    title->setFont(vFont(14, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(6);
    auto *body =
        vLabel(QStringLiteral("Switch to the open window \u2014 this copy will close."), TextRole::muted, this);
    body->setFont(vFont(13));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    col->addWidget(body);
    col->addSpacing(20);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setMinimumWidth(96);
    ok->setDefault(true);
    // Ends the event loop runApplication is waiting in, so the process returns 0.
    connect(ok, &QPushButton::clicked, qApp, [] { QApplication::exit(0); });
    col->addWidget(ok, 0, Qt::AlignHCenter);
    col->addStretch(1);
    // Sized here because the caller centres by the current width and height: 460 by 300 puts the
    // corner 230 left of and 150 above the screen's centre.
    resize(460, 300);
}

// Has no button: quitting on the last closed window is switched off only after a successful start,
// so closing this one still ends the process.
StartupErrorView::StartupErrorView(const QString &message, const QString &stack, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupError"));
    setWindowTitle(QStringLiteral("VeXo Portal"));
    setWindowIcon(appIcon());
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    QScrollArea *scroll = kit::scrollArea(nullptr, this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded); // a long path in the message
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    col->addWidget(new VIcon(QStringLiteral("error_outline_rounded"), 44, VColor::warn, page), 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto *title = vLabel(QStringLiteral("VeXo Portal couldn't start"), TextRole::body, page);
    title->setFont(vFont(14, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(10);
    auto *text = vLabel(message, TextRole::muted, page);
    text->setObjectName(QStringLiteral("errorText"));
    text->setFont(vFont(13));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // Selectable by mouse and keyboard, so the message can be copied into a report.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(text);
    col->addSpacing(14);
    auto *trace = vLabel(stack, TextRole::muted, page);
    trace->setObjectName(QStringLiteral("stackText"));
    trace->setFont(vFont(10));
    trace->setWordWrap(true);
    trace->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(trace);
    col->addStretch(1);
    // The page goes in once its layout is complete; the scroll area then owns it.
    scroll->setWidget(page);
    outer->addWidget(scroll);
    resize(760, 560);
}

} // namespace vexo
