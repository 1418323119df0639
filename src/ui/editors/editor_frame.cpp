#include "ui/editors/editor_frame.h"

#include "core/ops/removal_ops.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/styled_button.h"
#include "ui/widgets/narrow_window.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/undo_delete.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {

// Frees a marked field as soon as its text changes.
void unmarkOnEdit(QWidget *field, const QString &oldSheet)
{
    auto restore = [field, oldSheet] {
        field->setStyleSheet(oldSheet);
        field->setProperty("vexoMarked", false);
    };
    const auto once = Qt::SingleShotConnection;
    if (auto *line = qobject_cast<QLineEdit *>(field))
        QObject::connect(line, &QLineEdit::textEdited, field, restore, once);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        QObject::connect(plain, &QPlainTextEdit::textChanged, field, restore, once);
    else if (auto *rich = qobject_cast<QTextEdit *>(field))
        QObject::connect(rich, &QTextEdit::textChanged, field, restore, once);
}

// Presses anywhere on a switch row flip its box; the box itself still works on its own.
class RowToggle : public QObject {
public:
    RowToggle(QWidget *row, QCheckBox *box) : QObject(row), m_box(box) { row->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            m_box->click();
            return true;
        }
        return false;
    }

private:
    QCheckBox *m_box;
};

// The narrowest a drop-down of the body becomes when the card is narrower than its entries.
constexpr int kNarrowestDropDown = 72;

// The kind of amount a number row holds, for readNumber.
constexpr char kAmountKind[] = "vexoAmountKind";

// Keeps the id a save gave, for commitSave; a free coroutine, so nothing it uses is a capture.
QCoro::Task<> keepId(std::function<QCoro::Task<qint64>()> save, std::shared_ptr<qint64> id)
{
    auto job = save();
    *id = co_await std::move(job);
}

} // namespace

EditorFrame::EditorFrame(QWidget *parent, const QString &title, int width) : VexoModal(parent), m_width(width)
{
    setCardWidth(width);
    setFillWindow(parent && vMobile(parent));
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_title = vLabel(title, TextRole::titleLarge);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setFont(vFont(16, QFont::Bold, true));
    m_title->setWordWrap(true);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setContentsMargins(22, 20, 22, 6);
    m_titleRow->setSpacing(4);
    m_titleRow->addWidget(m_title, 1);
    outer->addLayout(m_titleRow);

    m_body = new QWidget;
    m_body->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll = kit::scrollArea(m_body, card(), true);
    m_scroll->installEventFilter(this);
    outer->addWidget(m_scroll, 1);
    m_col = new QVBoxLayout(m_body);
    m_col->setContentsMargins(22, 6, 22, 8);
    m_col->setSpacing(10);

    m_error = vLabel(QString());
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(22, 6, 22, 0);
    onTheme(m_error, [l = m_error] { l->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::err))); });
    m_error->hide();
    outer->addWidget(m_error);

    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(22, 8, 22, 16);
    m_actions->setSpacing(8);
    outer->addLayout(m_actions);
    // Keys go to the focused field and presses to the widget under the pointer: the frame hears
    // them all, to tell the user's changes from the editor's own filling.
    qApp->installEventFilter(this);
}

void EditorFrame::setTitle(const QString &title) { m_title->setText(title); }

QPushButton *EditorFrame::addAction(const QString &text, ButtonKind kind)
{
    QPushButton *b = kit::button(text, kind);
    m_actions->addWidget(b);
    m_buttons << b;
    return b;
}

void EditorFrame::addActionStretch() { m_actions->addStretch(1); }

QPushButton *EditorFrame::addDeleteAction(const QString &text)
{
    m_delete = addAction(text, ButtonKind::text);
    m_delete->setObjectName(QStringLiteral("delete"));
    onTheme(m_delete, [b = m_delete] {
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(Vexo::err)));
    });
    // Always the first of the row.
    m_actions->removeWidget(m_delete);
    m_actions->insertWidget(0, m_delete);
    return m_delete;
}

QPushButton *EditorFrame::addCancelAction(const QString &text)
{
    if (!m_primary)
        addActionStretch();
    m_cancel = addAction(text, ButtonKind::text);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // The user's own choice to drop what is typed: no question.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            discard();
    });
    return m_cancel;
}

QPushButton *EditorFrame::addPrimaryAction(const QString &text)
{
    if (!m_cancel)
        addActionStretch();
    m_primary = addAction(text, ButtonKind::filled);
    m_primary->setObjectName(QStringLiteral("save"));
    return m_primary;
}

void EditorFrame::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString EditorFrame::errorText() const { return m_error->isVisibleTo(card()) ? m_error->text() : QString(); }

void EditorFrame::markField(QWidget *field, const QString &message)
{
    if (!message.isEmpty())
        showError(message);
    if (!field)
        return;
    if (!field->property("vexoMarked").toBool()) {
        const QString old = field->styleSheet();
        field->setStyleSheet(old +
                             QStringLiteral("\n%1 { border: 1px solid %2; }")
                                 .arg(QString::fromLatin1(field->metaObject()->className()), cssColor(Vexo::err)));
        field->setProperty("vexoMarked", true);
        unmarkOnEdit(field, old);
    }
    field->setFocus();
}

void EditorFrame::fitContent(int maxHeight)
{
    m_col->addStretch(1);
    m_fitHeight = maxHeight;
    refitContent();
}

void EditorFrame::refitContent()
{
    // A drop-down asks for the width of its longest entry; a long project or habit name then
    // widened the body past the card, and the scroll area cut every field at the card's edge.
    // Below that width it elides its entry instead.
    for (QComboBox *box : m_body->findChildren<QComboBox *>())
        if (box->minimumWidth() == 0)
            box->setMinimumWidth(std::min(box->minimumSizeHint().width(), kNarrowestDropDown));
    // The height the content needs at the width it gets: before the dialog shows, the card's.
    // The scroll area's own width, so that its bar coming or going does not fit it again.
    m_fitWidth = m_scroll->isVisible()             ? m_scroll->width()
                 : fillsWindow() && parentWidget() ? parentWidget()->window()->width()
                                                   : m_width;
    m_body->ensurePolished();
    int height = m_body->sizeHint().height();
    // Measured beside a scroll bar: a height that fits without one is then never short by a line.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    if (const QLayout *l = m_body->layout(); l && l->hasHeightForWidth())
        height = std::max(height, l->totalHeightForWidth(m_fitWidth - bar));
    m_scroll->setMinimumHeight(std::min(height, m_fitHeight));
}

bool EditorFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
        watchInput(watched, event);
        break;
    default:
        break;
    }
    if (watched == m_scroll && event->type() == QEvent::Resize && m_scroll->minimumHeight() > 0 &&
        m_scroll->width() != m_fitWidth)
        refitContent();
    return VexoModal::eventFilter(watched, event);
}

QWidget *EditorFrame::labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *l = vLabel(label, TextRole::muted);
    l->setFont(vFont(12));
    l->setWordWrap(true);
    col->addWidget(l);
    col->addWidget(field);
    field->setAccessibleName(label);
    return box;
}

QLineEdit *EditorFrame::textRow(QBoxLayout *into, const QString &label, const QString &text, const QString &hint)
{
    auto *f = new QLineEdit(text);
    f->setPlaceholderText(hint);
    into->addWidget(labelled(label, f));
    return f;
}

QLineEdit *EditorFrame::numberRow(QBoxLayout *into, const QString &label, const QString &text, const QString &hint,
                                  AmountKind kind)
{
    QLineEdit *f = textRow(into, label, text, hint);
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f->setProperty(kAmountKind, int(kind));
    return f;
}

QComboBox *EditorFrame::choiceRow(QLayout *into, const QString &label, const QList<Choice> &choices,
                                  const QVariant &current, LabelAt at)
{
    auto *box = new QComboBox;
    for (const Choice &c : choices)
        box->addItem(c.icon, c.text, c.value);
    box->setCurrentIndex(std::max(0, box->findData(current)));
    if (at == LabelAt::above) {
        into->addWidget(labelled(label, box));
        return box;
    }
    if (!label.isEmpty()) {
        auto *l = vLabel(label, TextRole::muted);
        l->setFont(vFont(13));
        box->setAccessibleName(label);
        into->addWidget(l);
    }
    into->addWidget(box);
    return box;
}

void EditorFrame::keepChoice(QComboBox *box, const QVariant &value, const QString &text)
{
    int i = box->findData(value);
    if (i < 0) {
        box->addItem(text, value);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

QCheckBox *EditorFrame::switchRow(QBoxLayout *into, const QString &text, bool on)
{
    // A frame, so that an editor can draw a box around the row.
    auto *row = new QFrame;
    row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto *box = new QCheckBox;
    box->setChecked(on);
    box->setAccessibleName(text);
    line->addWidget(box);
    auto *words = vLabel(text, TextRole::body);
    words->setWordWrap(true);
    words->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(words, 1);
    new RowToggle(row, box);
    into->addWidget(row);
    return box;
}

EditorFrame::DateLine EditorFrame::dateRow(QBoxLayout *into, const QString &glyph, VColor tone,
                                           const QString &changeText, const QString &clearText)
{
    DateLine parts{};
    parts.row = new QWidget;
    auto *line = new QHBoxLayout(parts.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new VIcon(glyph, 18, tone));
    parts.text = vLabel(QString());
    parts.text->setFont(vFont(13, QFont::DemiBold));
    line->addWidget(parts.text, 1);
    parts.change = kit::button(changeText, ButtonKind::text);
    line->addWidget(parts.change);
    if (!clearText.isEmpty()) {
        parts.clear = kit::button(clearText, ButtonKind::text);
        line->addWidget(parts.clear);
    }
    into->addWidget(parts.row);
    return parts;
}

std::optional<double> EditorFrame::readNumber(QLineEdit *field, double blank)
{
    const QString typed = field->text().trimmed();
    if (typed.isEmpty())
        return blank;
    const QVariant kind = field->property(kAmountKind);
    const std::optional<double> v = readAmount(typed, kind.isValid() ? AmountKind(kind.toInt()) : AmountKind::money);
    if (!v)
        markField(field, notANumber(typed));
    return v;
}

void EditorFrame::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QPushButton> &b : std::as_const(m_buttons))
        if (b)
            b->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

QCoro::Task<bool> EditorFrame::commit(std::function<QCoro::Task<>()> write, QString failure,
                                      std::function<void()> saved, int result)
{
    if (m_busy || m_closedByWrite)
        co_return false;
    QPointer<EditorFrame> self(this);
    showError(QString());
    setBusy(true);
    QString error;
    try {
        auto job = write();
        co_await std::move(job);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    setBusy(false);
    if (!error.isEmpty()) {
        const QString said = failure.isEmpty() ? error : failure + QStringLiteral(": ") + error;
        // Also to the log, where every failure the user did not cause is kept.
        ErrorLog::instance().write(QStringLiteral("uncaught"), said);
        showError(said);
        emit writeEnded(false);
        co_return false;
    }
    if (saved)
        saved();
    if (result != kKeepOpen) {
        m_closedByWrite = true;
        done(result);
    } else {
        markUnchanged(); // what is stored now is what a close compares with
    }
    emit writeEnded(true);
    co_return true;
}

void EditorFrame::reject()
{
    if (m_busy)
        return;
    VexoModal::reject();
}

namespace {

// A field whose value the frame reads; a press on it changes nothing by itself.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) ||
           (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w)) ||
           (qobject_cast<const QAbstractButton *>(w) && static_cast<const QAbstractButton *>(w)->isCheckable());
}

QString valueOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return l->text();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    if (auto *n = qobject_cast<const QAbstractSpinBox *>(w))
        return n->text();
    if (auto *s = qobject_cast<const QAbstractSlider *>(w))
        return QString::number(s->value());
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    return {};
}

// The frame's own buttons and the closing ones change no field.
bool closesOrActs(const QAbstractButton *b)
{
    static const QStringList names{QStringLiteral("close"), QStringLiteral("cancel"), QStringLiteral("delete"),
                                   QStringLiteral("save")};
    return names.contains(b->objectName());
}

} // namespace

QStringList EditorFrame::editState() const
{
    QStringList out;
    for (const QWidget *w : card()->findChildren<QWidget *>()) {
        // A drop-down's or a number box's own line is read through its owner.
        // A search or filter box only narrows what is shown: nothing of the record.
        if (w->property("vexoFilter").toBool())
            continue;
        if (isField(w) && !(qobject_cast<const QLineEdit *>(w) && w->parentWidget() &&
                            (qobject_cast<const QComboBox *>(w->parentWidget()) ||
                             qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))))
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('=') + valueOf(w);
    }
    return out;
}

void EditorFrame::watchInput(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !isVisible() || (w != this && !isAncestorOf(w)))
        return;
    if (!m_touched) {
        m_touched = true;
        m_opened = editState();
    }
    // A press on a control of the editor's own (a chip, a stepper, a picker's button, a row that
    // flips a switch), whose effect the frame cannot read from a field.
    bool press = false;
    if (event->type() == QEvent::MouseButtonRelease)
        press = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!press || m_busy)
        return;
    for (QWidget *at = w; at && at != card() && at != this; at = at->parentWidget()) {
        if (isField(at))
            return;
        if (auto *b = qobject_cast<QAbstractButton *>(at)) {
            for (const QPointer<QPushButton> &own : std::as_const(m_buttons))
                if (own == b)
                    return;
            if (!closesOrActs(b) && b->isEnabled())
                m_actedOn = true;
            return;
        }
        if (at->testAttribute(Qt::WA_SetCursor) && at->cursor().shape() == Qt::PointingHandCursor) {
            m_actedOn = true;
            return;
        }
    }
}

bool EditorFrame::hasUnsavedChanges() const
{
    if (!m_touched || m_closedByWrite)
        return false;
    return m_actedOn || editState() != m_opened;
}

QString EditorFrame::unsavedText() const { return QStringLiteral("What you entered here is not saved yet."); }

QString EditorFrame::unsavedName() const { return QStringLiteral("\u201c%1\u201d").arg(m_title->text()); }

void EditorFrame::markUnchanged()
{
    m_touched = false;
    m_actedOn = false;
    m_opened.clear();
}

QCoro::Task<bool> EditorFrame::saveChanges()
{
    if (!m_primary || !m_primary->isEnabled())
        co_return false;
    QPointer<EditorFrame> self(this);
    // Heard before the click: a write that fails at once reports before the click returns.
    std::optional<bool> ended;
    QTimer relay; // wakes the wait once, for an end of the write or the dialog going away
    relay.setSingleShot(true);
    connect(this, &EditorFrame::writeEnded, &relay, [&](bool ok) {
        ended = ok;
        relay.start(0);
    });
    connect(this, &QObject::destroyed, &relay, [&relay] { relay.start(0); });
    m_primary->click();
    if (self && !ended && m_busy)
        co_await qCoro(&relay, &QTimer::timeout);
    if (!self)
        co_return ended.value_or(false);
    // Nothing written and not busy: the editor declined (a blank title, a number it could not read).
    co_return ended.value_or(false);
}

QCoro::Task<bool> EditorFrame::commitSave(std::function<QCoro::Task<qint64>()> save, QString failure,
                                          std::function<void(qint64)> saved)
{
    auto id = std::make_shared<qint64>(0);
    auto job = commit([save = std::move(save), id] { return keepId(save, id); }, std::move(failure),
                      [saved = std::move(saved), id] {
                          if (saved)
                              saved(*id);
                      });
    co_return co_await std::move(job);
}

QCoro::Task<bool> EditorFrame::commitDelete(std::function<QCoro::Task<RemovedRows>()> deleting, QString failure,
                                            QString name, std::function<void()> saved, int result)
{
    // The dialog is gone once the delete succeeded: the Undo goes to the window below it.
    QPointer<QWidget> anchor(parentWidget());
    auto removed = std::make_shared<RemovedRows>();
    auto job = commit([deleting = std::move(deleting), removed] { return keepRemoved(deleting(), removed); },
                      std::move(failure), std::move(saved), result);
    const bool ok = co_await std::move(job);
    if (ok)
        showUndoDelete(anchor, name, std::move(*removed)); // without a window the kept files go now
    co_return ok;
}

} // namespace vexo
