/*
 * A scratchpad with a text face and a drawing face, saved a moment after the last change. Each
 * save sends the current content together with m_baseText and m_baseInk, the stored values the
 * edit started from, so that lines and strokes added elsewhere can be merged in instead of
 * overwritten. persist then shows the merged answer through follow. Snapshots reach the pad
 * through follow too, but one that comes while a save is pending is only noted in m_missed and
 * made up for by readAgain.
 */
#include "ui/dashboard/blocks/sticky_block.h"

#include "core/app_db.h"
#include "core/ops/settings_ops.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/exit_steps.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/show_snack.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

// Writes an array of strokes, each an array of [x, y] pairs: one stroke of two points becomes
// [[[0.5,0.25],[0.6,0.25]]]. No strokes give "[]", not an empty string.
QString encodeInk(const QList<InkStroke> &strokes)
{
    QJsonArray out;
    for (const auto &s : strokes) {
        QJsonArray stroke;
        for (const QPointF &p : s)
            stroke.append(QJsonArray{p.x(), p.y()});
        out.append(stroke);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// All or nothing: one malformed stroke or point makes the whole result empty, so a partly read
// drawing is never shown. Numbers after the second in a pair are ignored.
QList<InkStroke> decodeInk(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return {};
    QList<InkStroke> out;
    for (const QJsonValue &s : doc.array()) {
        if (!s.isArray())
            return {};
        InkStroke stroke;
        for (const QJsonValue &p : s.toArray()) {
            const QJsonArray pair = p.toArray();
            if (!p.isArray() || pair.size() < 2 || !pair[0].isDouble() || !pair[1].isDouble())
                return {};
            stroke << QPointF(pair[0].toDouble(), pair[1].toDouble());
        }
        out << stroke;
    }
    return out;
}

// Keeps mine as it is and appends the stored lines that are in neither base nor mine. With base
// "milk", mine "milk, bread" and stored "milk, eggs", one item a line, only "eggs" has arrived and
// the result is milk, bread, eggs. A line deleted here stays deleted because base still has it.
// Blank lines are not carried over, and a repeated new line comes once.
QString mergeStickyText(const QString &stored, const QString &base, const QString &mine)
{
    const QStringList had = base.split(u'\n'), kept = mine.split(u'\n');
    QStringList arrived;
    for (const QString &line : stored.split(u'\n'))
        if (!line.trimmed().isEmpty() && !had.contains(line) && !kept.contains(line) && !arrived.contains(line))
            arrived << line;
    if (arrived.isEmpty())
        return mine;
    QString out = mine;
    // Without the break the first arrived line would be glued to the end of the last line typed
    // here.
    if (!out.isEmpty() && !out.endsWith(u'\n'))
        out += u'\n';
    return out + arrived.join(u'\n');
}

// The same rule with whole strokes as the unit: a stroke undone here is still in base and so does
// not come back. New strokes go to the end of the list, where undo takes them first.
QString mergeInk(const QString &stored, const QString &base, const QString &mine)
{
    const QList<InkStroke> had = decodeInk(base);
    QList<InkStroke> out = decodeInk(mine);
    const QList<InkStroke> kept = out;
    for (const InkStroke &s : decodeInk(stored))
        if (!had.contains(s) && !kept.contains(s))
            out << s;
    return encodeInk(out);
}

InkPad::InkPad(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    setObjectName(QStringLiteral("inkPad"));
}

// Points are kept as fractions of the pad, so a drawing scales with it. In a pad of 300 by 100,
// the position (150, -5) becomes (0.5, 0): a drag beyond the edge is held at the edge.
void InkPad::add(const QPointF &pos, bool newStroke)
{
    // At least 1, so that a pad without size doesn't divide by zero.
    const double w = qMax(1, width()), h = qMax(1, height());
    const QPointF p(std::clamp(pos.x() / w, 0.0, 1.0), std::clamp(pos.y() / h, 0.0, 1.0));
    // A move can find no stroke to extend, for instance when the drawing was cleared during the
    // drag; it then begins a new one.
    if (!newStroke && !strokes.isEmpty())
        strokes.last() << p;
    else
        strokes << InkStroke{p};
    update();
    Q_EMIT changed();
}

void InkPad::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        add(e->position(), true);
}

void InkPad::mouseMoveEvent(QMouseEvent *e)
{
    // For a move event button() is always NoButton, so the held buttons have to be asked for.
    if (e->buttons() & Qt::LeftButton)
        add(e->position(), false);
}

void InkPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Vexo::bg2);
    p.setPen(QPen(Vexo::line, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const double w = width(), h = height();
    QPen ink(Vexo::purpleHi, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const InkStroke &s : strokes) {
        if (s.isEmpty())
            continue;
        // A single click leaves one point, and a path without a line would draw nothing, so it is
        // drawn as a dot three pixels across.
        if (s.size() == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(Vexo::purpleHi);
            p.drawEllipse(QPointF(s[0].x() * w, s[0].y() * h), 1.5, 1.5);
            continue;
        }
        QPainterPath path(QPointF(s[0].x() * w, s[0].y() * h));
        for (int i = 1; i < s.size(); ++i)
            path.lineTo(s[i].x() * w, s[i].y() * h);
        // Set for each stroke because a dot before it changes both. With a brush left on, the path
        // would be filled as a shape.
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

namespace {

// Chooses the merge by setting name: strokes for the drawing, lines for the text.
QString mergeSticky(const QString &key, const QString &stored, const ops::SettingEdit &edit)
{
    return key == dash_settings::kStickyInk.name() ? mergeInk(stored, edit.base, edit.value)
                                                   : mergeStickyText(stored, edit.base, edit.value);
}

// Answers the text and the drawing as stored.
QCoro::Task<QStringList> saveSticky(QString baseText, QString text, QString baseInk, QString ink)
{
    auto saving = ops::saveSettingEdits(
        AppDb::instance(),
        {{dash_settings::kStickyText.name(), baseText, text}, {dash_settings::kStickyInk.name(), baseInk, ink}},
        mergeSticky);
    co_return co_await std::move(saving);
}

// A small flat button with glyph and label. Its active look is fixed when it is made, so a change
// of face needs new buttons.
class PadButton : public QWidget {
public:
    PadButton(const QString &icon, const QString &label, bool active, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_label(label), m_active(active), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("pad") + label);
        // Margin, glyph, gap, label, margin. The first three add up to 25, which is where
        // paintEvent starts the label.
        const int w = 8 + 13 + 4 + QFontMetrics(vFont(10.5, QFont::DemiBold)).horizontalAdvance(label) + 8;
        setFixedSize(w, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_active) {
            QColor f = Vexo::purpleHi;
            f.setAlphaF(0.16);
            p.setPen(Qt::NoPen);
            p.setBrush(f);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor c = m_active ? Vexo::purpleHi : Vexo::muted;
        p.setPen(c);
        p.setFont(iconFont(13));
        p.drawText(QRect(8, 0, 13, height()), Qt::AlignCenter, glyphText(m_icon));
        p.setFont(vFont(10.5, QFont::DemiBold));
        p.drawText(QRect(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    QString m_icon, m_label;
    bool m_active;
    std::function<void()> m_onTap;
};

} // namespace

StickyBlock::StickyBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *host = new QWidget;
    m_faces = new QStackedLayout(host);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("stickyText"));
    m_text->setPlaceholderText(QStringLiteral("Scribble something…"));
    m_text->setFont(vFont(12.5));
    onTheme(m_text, [t = m_text] {
        t->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                           "padding: 10px; }")
                .arg(cssColor(Vexo::bg2), cssColor(Vexo::text), cssColor(Vexo::line)));
    });
    m_pad = new InkPad;
    m_pad->setObjectName(QStringLiteral("stickyPad"));
    // The order matters: setDrawing picks the text as index 0 and the pad as index 1.
    m_faces->addWidget(m_text);
    m_faces->addWidget(m_pad);
    col->addWidget(host, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(4);
    col->addLayout(m_buttons);

    // Each change restarts the 600 ms, so changes at 0, 200 and 400 ms lead to one save at 1000
    // ms.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(600);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { runLogged(persist()); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // follow sets this property while it replaces the text, so that content coming from the
        // store is not queued for saving again.
        if (!property("loading").toBool())
            queueSave();
    });
    // Only InkPad::add emits this. Code that alters the strokes directly, as undo and clearDrawing
    // do, has to call queueSave itself, and follow can load a drawing without causing a save.
    connect(m_pad, &InkPad::changed, this, &StickyBlock::queueSave);
    rebuildButtons();
    // Typing that waits for its save is asked about by Exit with every other unsaved text.
    ExitSteps::keepUnsaved(
        this, QStringLiteral("the Scratchpad"), [this] { return savePending(); }, [this] { return saveForExit(); },
        [this] { m_saveTimer.stop(); });
}

// The save made on exit. An error is not passed on: the edit goes back to waiting and a message
// says why.
QCoro::Task<> StickyBlock::saveForExit()
{
    QPointer<StickyBlock> self(this);
    // Otherwise the timer could fire during the wait and send the same edit a second time.
    m_saveTimer.stop();
    try {
        co_await saveSticky(m_baseText, m_text->toPlainText(), m_baseInk, encodeInk(m_pad->strokes));
    } catch (const std::exception &e) {
        if (self) {
            queueSave(); // still waiting
            showSnack(self, QStringLiteral("Couldn't save the Scratchpad: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

StickyBlock::~StickyBlock()
{
    // An active timer means there are changes that no save has taken up. The editor and the pad
    // are child widgets and still exist at this point; saveSticky gets copies, so it can finish
    // after the block is gone.
    if (m_saveTimer.isActive())
        runLogged(saveSticky(m_baseText, m_text->toPlainText(), m_baseInk, encodeInk(m_pad->strokes)));
}

void StickyBlock::apply(const SnapshotPtr &s)
{
    // Taking the snapshot now would replace text that has not been saved yet.
    if (savePending()) {
        m_missed = true; // the save merges with it; the pad reads again after
        return;
    }
    follow(s->stickyText, s->stickyInk);
}

// Shows the given content and makes it the new base. The two belong together: lines put into the
// base without being shown would look as if they had been deleted here, and the next merge would
// leave them out.
void StickyBlock::follow(const QString &text, const QString &ink)
{
    m_baseText = text;
    m_baseInk = ink;
    setProperty("loading", true);
    // Skipped when nothing differs, since setPlainText also resets the cursor and the editor's
    // undo history.
    if (m_text->toPlainText() != text) {
        const int at = m_text->textCursor().position();
        m_text->setPlainText(text);
        QTextCursor c = m_text->textCursor();
        // Kept within the new text: a cursor at 12 goes to 5 if only five characters are left.
        c.setPosition(std::min(at, int(text.size())));
        m_text->setTextCursor(c);
    }
    if (encodeInk(m_pad->strokes) != ink) {
        m_pad->strokes = decodeInk(ink);
        m_pad->update();
    }
    setProperty("loading", false);
}

void StickyBlock::setDrawing(bool drawing)
{
    m_drawing = drawing;
    m_faces->setCurrentIndex(drawing ? 1 : 0);
    rebuildButtons();
}

void StickyBlock::undo()
{
    if (m_pad->strokes.isEmpty())
        return;
    // One step is a whole stroke, from press to release.
    m_pad->strokes.removeLast();
    m_pad->update();
    queueSave();
}

void StickyBlock::clearDrawing()
{
    m_pad->strokes.clear();
    m_pad->update();
    queueSave();
}

void StickyBlock::queueSave() { m_saveTimer.start(); }

QCoro::Task<> StickyBlock::persist()
{
    // One save at a time: a second would start from a base that the first is about to replace.
    if (m_saving) {
        m_saveTimer.start(); // after the save on its way
        co_return;
    }
    QPointer<StickyBlock> self(this);
    // Copies of exactly what is sent. After the wait they serve as the base for merging in
    // whatever was typed meanwhile.
    const QString text = m_text->toPlainText(), ink = encodeInk(m_pad->strokes);
    m_saving = true;
    QStringList stored;
    try {
        stored = co_await saveSticky(m_baseText, text, m_baseInk, ink);
    } catch (...) {
        // What was typed stays in the pad; the next change saves it again.
        if (self)
            m_saving = false;
        throw;
    }
    if (!self)
        co_return;
    m_saving = false;
    // What arrived meanwhile joined the save: the pad shows it too, beside any typing since.
    const QString shownText = mergeStickyText(stored[0], text, m_text->toPlainText());
    // In both merges the sent content is the base. If "a" was sent, the store answered "a, b" and
    // the pad now reads "a, c", one item a line, the pad shows a, c, b.
    const QString shownInk = mergeInk(stored[1], ink, encodeInk(m_pad->strokes));
    const bool typing = m_saveTimer.isActive();
    follow(shownText, shownInk);
    // follow made the shown content the base, but that can include typing not stored yet. The base
    // has to be what the store really holds.
    m_baseText = stored[0];
    m_baseInk = stored[1];
    // The running timer will save the newer typing; m_missed stays set and is looked at after that
    // save.
    if (typing)
        co_return;
    if (m_missed)
        co_await readAgain();
}

QCoro::Task<> StickyBlock::readAgain()
{
    QPointer<StickyBlock> self(this);
    // Cleared before the read, so that a snapshot turned away while it runs sets it again.
    m_missed = false;
    auto reading = settings::getAll({dash_settings::kStickyText.name(), dash_settings::kStickyInk.name()});
    const settings::Stored stored = co_await std::move(reading);
    // An edit begun during the read wins. Its own save merges with the store and shows the result.
    if (!self || savePending())
        co_return;
    follow(stored.get(dash_settings::kStickyText), stored.get(dash_settings::kStickyInk));
}

void StickyBlock::rebuildButtons()
{
    clearLayout(m_buttons);
    m_buttons->addWidget(new PadButton(
        QStringLiteral("edit_note"), QStringLiteral("Write"), !m_drawing,
        [this] {
            // Queued because setDrawing clears these buttons, and the one that was clicked is
            // still inside its mouseReleaseEvent.
            QMetaObject::invokeMethod(
                this, [this] { setDrawing(false); }, Qt::QueuedConnection);
        },
        nullptr));
    m_buttons->addWidget(new PadButton(
        QStringLiteral("gesture"), QStringLiteral("Draw"), m_drawing,
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { setDrawing(true); }, Qt::QueuedConnection);
        },
        nullptr));
    m_buttons->addStretch();
    // Undo and clear act on strokes only, so they are offered just while drawing; the text editor
    // has its own undo.
    if (m_drawing) {
        auto *u = vIconButton(QStringLiteral("undo"), 15, QStringLiteral("Undo"));
        connect(u, &QToolButton::clicked, this, &StickyBlock::undo);
        auto *c = vIconButton(QStringLiteral("delete"), 15, QStringLiteral("Clear drawing"));
        connect(c, &QToolButton::clicked, this, &StickyBlock::clearDrawing);
        m_buttons->addWidget(u);
        m_buttons->addWidget(c);
    }
}

} // namespace vexo
