/*
 * Builds one exercise of the day's routine as a row and turns clicks on it into calls on the
 * WorkoutScreen. The constructor lays out the widgets from the item, the exercise and today's
 * state; showItem later swaps in new data without a rebuild, as long as status colour and measure
 * stay the same. The icon buttons and the narrow menu both end in runMenu, while clicks on the
 * mark, status line and picture arrive through eventFilter. Both paths act on the stored m_item
 * and m_exercise, so those have to be kept current.
 */
#include "ui/workout/routine_row.h"

#include "core/app_db.h"
#include "core/text_lists.h"
#include "services/error_log.h"
#include "ui/kit/elide_label.h"
#include "ui/kit/icons.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_rules.h"
#include "ui/workout/workout_screen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

namespace vexo {

using namespace workout_kit;

namespace {

// A user's picture, cover-fit into a rounded square.
class PhotoThumb : public QWidget {
public:
    // The picture is loaded once here, so repaints on hover or resize do not read the file again.
    PhotoThumb(const QString &path, int side, int radius, QWidget *parent = nullptr) : QWidget(parent), m_radius(radius)
    {
        setFixedSize(side, side);
        m_pix = QPixmap(path);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
        // A file that could not be read as an image leaves the square blank but still 'side' wide,
        // so the row keeps its alignment.
        if (m_pix.isNull())
            return;
        // Expanding makes the shorter edge fit and lets the longer one spill over, and the
        // negative offset centres the spill. A 200x100 picture in a 44x44 square scales to 88x44
        // and is drawn at x = (44 - 88) / 2 = -22; the clip path cuts off 22 pixels on each side.
        const QSize s = m_pix.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), m_pix);
    }

private:
    QPixmap m_pix;
    int m_radius;
};

// The status line under the plan: today's sets, the weight to try, or the hint to log.
std::pair<QString, VColor> statusOf(const RoutineRow::Today &today, bool timed)
{
    if (!today.sets.isEmpty())
        return {setsSummary(today.sets, timed), VColor::lilac};
    // A timed exercise skips the weight hint even when a last weight is known and falls through to
    // "log sets".
    if (today.lastKg && !timed)
        return {progressHint(*today.lastKg), VColor::faint};
    return {QStringLiteral("log sets"), VColor::faint};
}

QString markGlyph(bool logged)
{
    return logged ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked");
}

QToolButton *iconAction(const QString &glyph, const QString &tip, const QString &name)
{
    QToolButton *b = vIconButton(glyph, 18, tip, VColor::faint);
    b->setObjectName(name);
    return b;
}

} // namespace

// Joins the fields with a control character that names and paths do not normally contain, so text
// moving from one field to its neighbour still changes the key. An unsaved exercise leaves the
// first field empty rather than dropping it, which keeps the positions fixed. The measure is not
// part of the key; showItem checks that itself.
QString exerciseRowKey(const Exercise &e)
{
    return QStringList{e.id ? QString::number(*e.id) : QString(), e.name, e.muscles.join(QLatin1Char(',')), e.asset,
                       e.imagePath}
        .join(QChar(0x1f));
}

// Built-in frames win over the user's own picture. A path that resolves to nothing or to a missing
// file gives null instead of an empty box, so callers have to test the result. The widget comes
// without a parent and belongs to whoever puts it in a layout.
QWidget *makeExercisePicture(const Exercise &e, int side, int radius, bool animate, bool resolve)
{
    if (!e.asset.isEmpty())
        return new ExerciseFrames(e.asset, {side, {}, ExerciseFrames::Fit::cover, animate, 900, radius});
    if (!e.imagePath.isEmpty()) {
        const QString path = resolve ? AppDb::resolveAsset(e.imagePath) : e.imagePath;
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return new PhotoThumb(path, side, radius);
    }
    return nullptr;
}

RoutineRow::RoutineRow(WorkoutScreen *screen, const RoutineItem &item, const Exercise &exercise, const Today &today,
                       bool narrow, QWidget *parent)
    : QWidget(parent), m_screen(screen), m_item(item), m_exercise(exercise)
{
    setObjectName(QStringLiteral("routineRow"));
    setAttribute(Qt::WA_Hover);
    const bool timed = exercise.timed();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 7, 6, 7);
    row->setSpacing(10);

    auto *mark = new VIcon(markGlyph(today.logged), 22, today.logged ? VColor::ok : VColor::faint);
    mark->setObjectName(QStringLiteral("doneMark"));
    mark->setCursor(Qt::PointingHandCursor);
    mark->setToolTip(QStringLiteral("Log sets"));
    // The mark, picture and status line are plain widgets without a clicked signal, so the row
    // watches their mouse events in eventFilter.
    mark->installEventFilter(this);
    m_mark = mark;
    // Remembered so that showItem touches the glyph and colour only when the logged state really
    // flips.
    m_logged = today.logged;
    row->addWidget(mark);

    m_picture = makeExercisePicture(exercise, 44, 7, true);
    if (m_picture) {
        m_picture->setCursor(Qt::PointingHandCursor);
        m_picture->installEventFilter(this);
        row->addWidget(m_picture);
    }

    auto *mid = new QVBoxLayout;
    mid->setSpacing(4);
    auto *name = new ElideLabel(exercise.name);
    name->setObjectName(QStringLiteral("exerciseName"));
    name->setFont(vFont(13, QFont::DemiBold));
    mid->addWidget(name);
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(4, 4, false, chipBox);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const QString &key : exercise.muscles) {
        auto *chip = new QLabel(muscleLabel(key));
        chip->setFont(vFont(9));
        chip->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:5px;padding:1px 6px;")
                                .arg(Vexo::lilac.name(), cssColor(withAlphaF(Vexo::purple, 0.15))));
        chips->addWidget(chip);
    }
    mid->addWidget(chipBox);
    row->addLayout(mid, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    m_plan = text(routinePlanLabel(item, timed), 13.5, VColor::purpleHi, QFont::ExtraBold);
    m_plan->setObjectName(QStringLiteral("planLabel"));
    m_plan->setAlignment(Qt::AlignRight);
    right->addWidget(m_plan);
    const auto [status, statusColor] = statusOf(today, timed);
    // Kept for showItem, which compares it with the colour the new status would need.
    m_statusColor = statusColor;
    m_status = text(status, 10.5, statusColor);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setAlignment(Qt::AlignRight);
    m_status->setCursor(Qt::PointingHandCursor);
    m_status->installEventFilter(this);
    right->addWidget(m_status);
    row->addLayout(right);

    if (narrow) {
        QToolButton *menu = iconAction(QStringLiteral("more_vert"), QStringLiteral("More"), QStringLiteral("menu"));
        connect(menu, &QToolButton::clicked, this, [this, menu] {
            QMenu m(this);
            // The value travels as the action's data, so a label can be reworded without touching
            // runMenu.
            for (const auto &[label, value] : menuEntries())
                m.addAction(label)->setData(value);
            QPointer<RoutineRow> self(this);
            QAction *a = m.exec(menu->mapToGlobal(QPoint(0, menu->height())));
            // A reload while the menu was open may have replaced this row.
            if (a && self)
                runMenu(a->data().toString());
        });
        row->addWidget(menu);
    } else {
        // Each value is both the button's object name, by which action() finds it, and the command
        // given to runMenu. The wide row has no "kg" button; that command is offered only in the
        // narrow menu.
        const struct {
            const char *glyph, *tip, *value;
        } actions[] = {{"trending_up", "Progression history", "history"},
                       {"play_circle_outline", "How to do it (video search)", "video"},
                       {"edit", "Edit sets/reps", "edit"},
                       {"close", "Remove", "remove"}};
        for (const auto &a : actions) {
            QToolButton *b =
                iconAction(QString::fromLatin1(a.glyph), QString::fromLatin1(a.tip), QString::fromLatin1(a.value));
            connect(b, &QToolButton::clicked, this, [this, v = QString::fromLatin1(a.value)] { runMenu(v); });
            row->addWidget(b);
        }
    }
}

bool RoutineRow::showItem(const RoutineItem &item, const Exercise &exercise, const Today &today)
{
    const bool timed = exercise.timed();
    const auto [status, statusColor] = statusOf(today, timed);
    // Both checks come before any assignment, so a false return leaves the row as it was. Going
    // from "log sets" to a weight hint stays faint and updates in place; logging the first set
    // turns the line lilac, and the caller has to build a new row. Name, chips and picture are not
    // refreshed here, so the exercise must have the same exerciseRowKey as before.
    if (statusColor != m_statusColor || timed != m_exercise.timed())
        return false;
    m_item = item;
    m_exercise = exercise; // the actions hand on the exercise as stored now
    m_plan->setText(routinePlanLabel(item, timed));
    m_status->setText(status);
    if (today.logged != m_logged) {
        // The cast holds because the constructor stores nothing but a VIcon in m_mark.
        auto *mark = static_cast<VIcon *>(m_mark);
        mark->setGlyph(markGlyph(today.logged));
        mark->setColor(today.logged ? VColor::ok : VColor::faint);
        m_logged = today.logged;
    }
    return true;
}

QList<QPair<QString, QString>> RoutineRow::menuEntries()
{
    return {{QStringLiteral("Log weight…"), QStringLiteral("kg")},
            {QStringLiteral("History"), QStringLiteral("history")},
            {QStringLiteral("How-to video"), QStringLiteral("video")},
            {QStringLiteral("Edit sets/reps"), QStringLiteral("edit")},
            {QStringLiteral("Remove"), QStringLiteral("remove")}};
}

// Values must match those in menuEntries and in the constructor's button table; an unknown one
// does nothing. Removal also needs a stored id, so an item without one is left alone.
void RoutineRow::runMenu(const QString &value)
{
    WorkoutScreen *s = m_screen;
    if (value == QLatin1String("kg"))
        runLogged(s->editKgOf(m_exercise));
    else if (value == QLatin1String("history"))
        runLogged(s->showHistoryOf(m_exercise));
    else if (value == QLatin1String("video"))
        s->openVideo(m_exercise);
    else if (value == QLatin1String("edit"))
        runLogged(s->addToRoutine(m_item));
    else if (value == QLatin1String("remove") && m_item.id)
        runLogged(s->removeItem(*m_item.id, m_exercise.name));
}

QToolButton *RoutineRow::action(const QString &name) const { return findChild<QToolButton *>(name); }

QString RoutineRow::planText() const { return m_plan->text(); }
QString RoutineRow::statusText() const { return m_status->text(); }

// Acts on the release of the left button and returns true to consume it; other events go on to the
// base class. Without a picture m_picture is null and matches no sender.
bool RoutineRow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (o == m_picture) {
            m_screen->zoomImage(m_exercise);
            return true;
        }
        if (o == m_mark || o == m_status) {
            runLogged(m_screen->logSets(m_exercise, m_item));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void RoutineRow::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    update();
    // The highlight belongs to the screen and is replaced as a whole. Qt sends the leave to the
    // old row before the enter to the new one, so moving between rows ends with the new row's
    // muscles lit.
    m_screen->setHighlight(QSet<QString>(m_exercise.muscles.begin(), m_exercise.muscles.end()));
    QWidget::enterEvent(e);
}

void RoutineRow::leaveEvent(QEvent *e)
{
    m_hover = false;
    update();
    m_screen->setHighlight({});
    QWidget::leaveEvent(e);
}

void RoutineRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_hover ? withAlphaF(Vexo::purple, 0.12) : Vexo::bg2);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), 10, 10);
}

} // namespace vexo
