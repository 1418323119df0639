#include "ui/kit/vexo_modal.h"

#include "core/start_heap.h"
#include "services/error_log.h"
#include "ui/kit/exit_steps.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {
constexpr int kSideMargin = 24;

// Wakes the waiting coroutine once, whether the dialog finished or was destroyed with its parent.
class ModalLatch : public QObject {
    Q_OBJECT
public:
    int result = QDialog::Rejected;
Q_SIGNALS:
    void fired();
};

} // namespace

VexoModal::VexoModal(QWidget *parent, double barrierOpacity)
    : QDialog(parent, parent ? Qt::Dialog | Qt::FramelessWindowHint : Qt::Dialog), m_barrier(barrierOpacity)
{
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("vexoModalCard"));
    m_card->installEventFilter(this);
    onTheme(this, [this] {
        restyleCard();
        // The barrier shows the window's picture: a kept copy is retaken in the new colours; the
        // window's own picture is read again once it has repainted itself (its repaint is queued
        // before this timer runs).
        if (isVisible() && parentWidget()) {
            if (m_backdrop.isNull()) {
                QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
            } else {
                m_backdrop = parentWidget()->window()->grab();
                update();
            }
        }
    });
    QPointer<VexoModal> self(this);
    m_unsavedId = ExitSteps::addUnsaved({
        [self] { return self && self->isVisible() && self->hasUnsavedChanges(); },
        [self] { return self ? self->unsavedName() : QString(); },
        // A coroutine of its own: nothing it uses after a wait is a capture.
        [self] {
            return [](QPointer<VexoModal> self) -> QCoro::Task<bool> {
                if (!self)
                    co_return true;
                co_return co_await self->saveChanges();
            }(self);
        },
        [self] {
            if (self)
                self->discard();
        },
    });
}

VexoModal::~VexoModal() { ExitSteps::removeUnsaved(m_unsavedId); }

QString VexoModal::unsavedText() const { return QStringLiteral("What you entered here is not saved yet."); }

QString VexoModal::unsavedName() const
{
    const QString title = windowTitle();
    return title.isEmpty() ? QStringLiteral("an open dialog") : QStringLiteral("\u201c%1\u201d").arg(title);
}

QCoro::Task<bool> VexoModal::saveChanges() { co_return false; }

void VexoModal::reject()
{
    if (!hasUnsavedChanges()) {
        QDialog::reject();
        return;
    }
    if (m_asking)
        return;
    m_asking = true;
    runLogged([](QPointer<VexoModal> self) -> QCoro::Task<> {
        auto asking = askSaveChanges(self, self->unsavedText());
        const CloseAnswer answer = co_await std::move(asking);
        if (!self)
            co_return;
        bool close = answer == CloseAnswer::discard;
        if (answer == CloseAnswer::save) {
            auto saving = self->saveChanges();
            close = co_await std::move(saving);
        }
        if (!self)
            co_return;
        self->m_asking = false;
        if (close && self->isVisible())
            self->QDialog::reject();
    }(this));
}

void VexoModal::discard() { QDialog::reject(); }

void VexoModal::setCardRadius(int radius)
{
    m_radius = radius;
    restyleCard();
}

void VexoModal::setVerticalAlignment(double a)
{
    m_align = std::clamp(a, -1.0, 1.0);
    placeCard();
}

void VexoModal::addCloseRow(QBoxLayout *col)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = kit::button(QStringLiteral("Close"), ButtonKind::text);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(close);
    col->addLayout(actions);
}

void VexoModal::setFillWindow(bool fill)
{
    m_fill = fill;
    restyleCard();
    placeCard();
}

void VexoModal::restyleCard()
{
    const int r = m_fill ? 0 : m_radius;
    m_card->setStyleSheet(
        QStringLiteral("QFrame#vexoModalCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(cssColor(Vexo::panel), cssColor(m_fill ? Vexo::panel : Vexo::line))
            .arg(r));
}

QRect VexoModal::cardRect() const { return m_card->geometry(); }

void VexoModal::placeCard()
{
    const QRect area = rect();
    if (m_fill) {
        m_card->setGeometry(area);
        return;
    }
    const bool covering = parentWidget() != nullptr;
    const int margin = covering ? kSideMargin : 0;
    const int w = std::max(200, std::min(m_cardWidth, area.width() - 2 * margin));
    int h = m_card->layout() && m_card->layout()->hasHeightForWidth() ? m_card->layout()->totalHeightForWidth(w)
                                                                      : m_card->sizeHint().height();
    const int top = m_topOffset >= 0 ? m_topOffset : margin;
    int room = area.height() - top - margin;
    if (m_cardMaxHeight > 0)
        room = std::min(room, m_cardMaxHeight);
    if (covering)
        h = std::min(h, std::max(120, room));
    const int x = area.x() + (area.width() - w) / 2;
    const int free = area.height() - 2 * margin - h;
    const int y = m_topOffset >= 0 ? area.y() + m_topOffset : area.y() + margin + int(free * (m_align + 1) / 2);
    m_card->setGeometry(x, std::max(area.y(), y), w, h);
}

void VexoModal::showEvent(QShowEvent *e)
{
    if (QWidget *p = parentWidget()) {
        QWidget *win = p->window();
        // The window's own backing store already holds its picture; a copy is taken only where
        // that picture cannot be read.
        m_backdrop = coveredPicture() ? QPixmap() : win->grab();
        // The window's own idea of its place, not a mapping through the window system, which can
        // lag behind the window manager (see settlePlace).
        setGeometry(QRect(win->geometry().topLeft(), win->size()));
    } else {
        // Without a window to cover it is an ordinary dialog around its card.
        const int w = m_cardWidth;
        const int h = m_card->layout() ? m_card->layout()->totalHeightForWidth(w) : m_card->sizeHint().height();
        resize(w, m_cardMaxHeight > 0 ? std::min(h, m_cardMaxHeight) : h);
    }
    placeCard();
    m_placeChecked = false;
    QDialog::showEvent(e);
}

void VexoModal::hideEvent(QHideEvent *e)
{
    m_backdrop = QPixmap(); // a window-sized picture: not kept while nothing shows it
    QDialog::hideEvent(e);
}

// What a window shows, as its backing store holds it: one picture in memory, painted in place, on the window systems
// whose stores keep a single one (X11, Windows, the offscreen one); elsewhere a store may hand out one of several
// buffers it swaps. Not where the window composes parts drawn by the graphics card (a web view), whose store lacks
// those parts, nor before the window has been painted.
const QImage *windowPicture(QWidget *win)
{
    static const bool singleBuffer = [] {
        const QString system = QGuiApplication::platformName();
        return system == QLatin1String("xcb") || system == QLatin1String("windows") ||
               system == QLatin1String("offscreen");
    }();
    if (!singleBuffer)
        return nullptr;
    QWindow *handle = win ? win->windowHandle() : nullptr;
    if (!handle || !win->isVisible() || handle->surfaceType() != QSurface::RasterSurface)
        return nullptr;
    QBackingStore *store = win->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const auto *image = static_cast<const QImage *>(device);
    return image->isNull() ? nullptr : image;
}

const QImage *VexoModal::coveredPicture() const
{
    QWidget *p = parentWidget();
    return windowPicture(p ? p->window() : nullptr);
}

// A window manager that puts a frameless window into a frame of its own tells the toolkit its
// place inside that frame (the top-left corner) before it places the frame over our window, and
// then nothing more. The toolkit then maps every point of the dialog as if it stood in the screen's
// corner: drop-down lists open beside their field and cut short, and a picker opened from here
// covers the wrong part of the screen. Asking for the place the dialog already has makes the
// window manager confirm it.
void VexoModal::settlePlace()
{
    QWindow *w = windowHandle();
    if (!w || !parentWidget() || !isVisible())
        return;
    const QPoint want = geometry().topLeft();
    if (w->position() != want)
        w->setPosition(want);
}

void VexoModal::paintEvent(QPaintEvent *)
{
    if (!m_placeChecked) {
        // Painted means mapped and placed: the window manager has answered by now.
        m_placeChecked = true;
        QTimer::singleShot(0, this, &VexoModal::settlePlace);
    }
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        p.drawPixmap(rect(), m_backdrop);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * m_barrier)));
    } else if (const QImage *shown = coveredPicture()) {
        p.drawImage(rect(), *shown);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * m_barrier)));
    } else {
        p.fillRect(rect(), Vexo::panel);
    }
}

void VexoModal::mousePressEvent(QMouseEvent *e)
{
    if (parentWidget() && !m_card->geometry().contains(e->position().toPoint())) {
        reject(); // asks first when something is not saved
        return;
    }
    QDialog::mousePressEvent(e);
}

void VexoModal::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeCard();
}

bool VexoModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest && isVisible())
        placeCard();
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<int> runModal(VexoModal *dialog)
{
    QPointer<VexoModal> guard(dialog);
    ModalLatch latch;
    // Queued, so the coroutine goes on from the event loop and not inside the dialog's own signal.
    QObject::connect(
        dialog, &QDialog::finished, &latch,
        [&latch](int r) {
            latch.result = r;
            emit latch.fired();
        },
        Qt::QueuedConnection);
    QObject::connect(dialog, &QObject::destroyed, &latch, &ModalLatch::fired, Qt::QueuedConnection);
    dialog->open();
    co_await qCoro(&latch, &ModalLatch::fired);
    if (guard) {
        // Callers read the answer in slots that have the dialog as their context and write into
        // their own frame, which ends once this returns: a second accept or finish before the
        // dialog is freed must reach none of them.
        QObject::disconnect(guard.data(), nullptr, guard.data(), nullptr);
        // Once the dialog and its widgets are freed, their pages go back to the system.
        QObject::connect(guard.data(), &QObject::destroyed, QCoreApplication::instance(), &releaseFreeHeap,
                         Qt::QueuedConnection);
        guard->deleteLater();
    }
    co_return latch.result;
}

namespace {

constexpr int kFirstAnswer = 2; // result codes above Accepted: one per button

// The one question card: a title, a line under it, an optional button on the left and buttons on
// the right, the last of them the main one. Answers the pressed button's place, counting the left
// one first; -1 when the card closed otherwise (Escape, the barrier).
QCoro::Task<int> askQuestion(QWidget *parent, QString name, QString title, QString text, QString leftLabel,
                             QStringList rightLabels)
{
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(name);
    dlg->setCardWidth(400);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(12);
    auto *head = new QLabel(title);
    setTextRole(head, TextRole::titleLarge);
    col->addWidget(head);
    auto *body = new QLabel(text);
    setTextRole(body, TextRole::muted);
    body->setWordWrap(true);
    col->addWidget(body);
    auto *row = new QHBoxLayout;
    QList<QPushButton *> buttons;
    if (!leftLabel.isEmpty()) {
        buttons << new QPushButton(leftLabel);
        row->addWidget(buttons.last());
    }
    row->addStretch(1);
    for (const QString &label : rightLabels) {
        buttons << new QPushButton(label == rightLabels.last() ? plainLabel(label) : label);
        row->addWidget(buttons.last());
    }
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b = buttons[i];
        b->setAutoDefault(false);
        if (i + 1 < buttons.size())
            setButtonKind(b, ButtonKind::text);
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, i] { dlg->done(kFirstAnswer + i); });
    }
    buttons.last()->setObjectName(QStringLiteral("confirmButton"));
    col->addLayout(row);
    const int result = co_await runModal(dlg);
    co_return result >= kFirstAnswer ? result - kFirstAnswer : -1;
}

} // namespace

QCoro::Task<bool> askConfirm(QWidget *parent, QString title, QString text, QString confirmLabel)
{
    return askConfirm(parent, std::move(title), std::move(text), std::move(confirmLabel), QStringLiteral("Cancel"));
}

QCoro::Task<bool> askConfirm(QWidget *parent, QString title, QString text, QString confirmLabel, QString cancelLabel)
{
    const QStringList right{std::move(cancelLabel), std::move(confirmLabel)};
    auto asking = askQuestion(parent, QStringLiteral("confirmDialog"), std::move(title), std::move(text), {}, right);
    co_return co_await std::move(asking) == 1;
}

QCoro::Task<CloseAnswer> askSaveChanges(QWidget *parent, QString text)
{
    const QStringList right{QStringLiteral("Cancel"), QStringLiteral("Save")};
    auto asking = askQuestion(parent, QStringLiteral("saveChangesDialog"), QStringLiteral("Save changes?"),
                              std::move(text), QStringLiteral("Don't save"), right);
    const int answer = co_await std::move(asking);
    co_return answer == 2 ? CloseAnswer::save : answer == 0 ? CloseAnswer::discard : CloseAnswer::keepEditing;
}

QCoro::Task<> untilDestroyed(QObject *o)
{
    QPointer<QObject> watched(o);
    if (!watched)
        co_return;
    QTimer relay;
    relay.setSingleShot(true);
    QObject::connect(o, &QObject::destroyed, &relay, [&relay] { relay.start(0); });
    co_await qCoro(&relay, &QTimer::timeout);
}

} // namespace vexo

#include "vexo_modal.moc"
