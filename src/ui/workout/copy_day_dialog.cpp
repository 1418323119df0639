/*
 * Copies one weekday's routine over others chosen by chip, and shows an exercise's picture
 * enlarged. Clicks build m_chosen, the commit's last callback copies it into m_copied, and
 * showCopyDay reads that on acceptance to word its snack. Both show functions are coroutines that
 * wait for their modal to close.
 */
#include "ui/workout/copy_day_dialog.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/workout_ops.h"
#include "services/error_log.h"
#include "ui/kit/elide_label.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/show_snack.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/text_label.h"
#include "ui/workout/workout_rules.h"
#include "ui/workout/workout_screen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace vexo {

using namespace workout_kit;

CopyDayDialog::CopyDayDialog(QWidget *parent, int fromWeekday)
    : EditorFrame(parent, QStringLiteral("Copy ") + weekdayShort(fromWeekday) + QStringLiteral("'s routine to…"), 400),
      m_from(fromWeekday)
{
    setObjectName(QStringLiteral("copyDayDialog"));
    auto *box = new QWidget;
    auto *flow = new FlowLayout(7, 7, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int d = 1; d <= 7; ++d) {
        // The source day gets no chip, so a routine cannot be copied over itself.
        if (d == fromWeekday)
            continue;
        auto *chip = new VFilterChip(QColor(), weekdayShort(d), false);
        chip->useToggleLook(12);
        chip->setProperty("weekday", d);
        connect(chip, &QAbstractButton::clicked, this, [this, d] { toggle(d); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    content()->addWidget(box);
    addCancelAction();
    QPushButton *copy = addPrimaryAction(QStringLiteral("Copy (replaces)"));
    copy->setObjectName(QStringLiteral("copyReplaces"));
    connect(copy, &QPushButton::clicked, this, [this] { runLogged(copyDay()); });
    fitContent();
}

void CopyDayDialog::toggle(int weekday)
{
    toggleChosenDay(m_chosen, weekday);
    // Sets each chip from m_chosen rather than flipping the clicked one, so the list alone decides
    // what is shown as selected.
    for (VFilterChip *c : m_chips)
        c->setSelected(m_chosen.contains(c->property("weekday").toInt()));
}

QCoro::Task<> CopyDayDialog::copyDay()
{
    // m_copied is still empty here, so the dialog closes and showCopyDay shows no message.
    if (m_chosen.isEmpty()) {
        accept(); // nothing to copy
        co_return;
    }
    auto job = commit([from = m_from, days = m_chosen] { return ops::copyRoutineDay(AppDb::instance(), from, days); },
                      QStringLiteral("Could not copy the routine"), [this] { m_copied = m_chosen; });
    co_await std::move(job);
}

QCoro::Task<> showCopyDay(WorkoutScreen *screen)
{
    QPointer<WorkoutScreen> self(screen);
    // The dialog copies and stays open when the write fails.
    auto *dlg = new CopyDayDialog(screen, screen->selectedWeekday());
    QList<int> copied;
    // The days are taken at the moment of acceptance, so nothing after runModal needs the dialog
    // to still exist. Capturing `copied` by reference works because this coroutine's frame lives
    // on while it awaits. After Cancel the signal does not fire and the list stays empty.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &copied] { copied = dlg->copied(); });
    co_await runModal(dlg);
    if (self && !copied.isEmpty())
        showSnack(screen, copiedMessage(copied));
}

QCoro::Task<> showZoom(QWidget *parent, Exercise exercise)
{
    QString file;
    // Only a picture without a bundled asset needs a file. The check comes before the dialog is
    // made, so a missing file opens nothing.
    if (exercise.asset.isEmpty()) {
        file = AppDb::resolveAsset(exercise.imagePath);
        if (file.isEmpty() || !QFileInfo(file).isFile())
            co_return;
    }
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(QStringLiteral("zoomDialog"));
    dlg->setCardWidth(568);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(10);
    auto *name = new ElideLabel(exercise.name);
    name->setFont(vFont(15, QFont::Bold));
    col->addWidget(name);
    if (!exercise.asset.isEmpty()) {
        // Square frames: 520 wide would pass the 480 limit, so the box is 480 high.
        col->addWidget(new ExerciseFrames(exercise.asset, {480, 520, ExerciseFrames::Fit::contain, true, 1100, 12}), 0,
                       Qt::AlignHCenter);
        col->addWidget(text(QStringLiteral("Start and end position of the movement"), 11, VColor::faint), 0,
                       Qt::AlignHCenter);
    } else {
        QPixmap pm(file);
        // Smaller pictures keep their size; one of 800 by 960 becomes 400 by 480.
        if (pm.height() > 480)
            pm = pm.scaledToHeight(480, Qt::SmoothTransformation);
        // Replaces the width set above with the picture's own plus the 24 px margin on both sides:
        // 400 px gives 448, while 100 px would give 148 and is raised to 240.
        dlg->setCardWidth(std::max(240, pm.width() + 48));
        auto *img = new QLabel;
        img->setPixmap(pm);
        col->addWidget(img, 0, Qt::AlignHCenter);
    }
    co_await runModal(dlg);
}

} // namespace vexo
