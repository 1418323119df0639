#include "ui/workout/copy_day_dialog.h"

#include "core/app_db.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/vexo_widgets.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/workout_kit.h"
#include "ui/workout/workout_rules.h"
#include "ui/workout/workout_screen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>

namespace vexo {

using namespace workout_kit;

CopyDayDialog::CopyDayDialog(QWidget *parent, int fromWeekday) : VexoModal(parent)
{
    setObjectName(QStringLiteral("copyDayDialog"));
    setCardWidth(400);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("Copy ") + weekdayShort(fromWeekday) + QStringLiteral("'s routine to…"));
    title->setObjectName(QStringLiteral("copyTitle"));
    title->setFont(vFont(16, QFont::DemiBold));
    col->addWidget(title);
    auto *box = new QWidget;
    auto *flow = new FlowLayout(7, 7, false, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int d = 1; d <= 7; ++d) {
        if (d == fromWeekday)
            continue;
        auto *chip = new ToggleChip(weekdayShort(d), false, 12);
        chip->setProperty("weekday", d);
        connect(chip, &QPushButton::clicked, this, [this, d] { toggle(d); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    col->addWidget(box);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = button(QStringLiteral("Cancel"), ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *copy = button(QStringLiteral("Copy (replaces)"), ButtonKind::filled);
    copy->setObjectName(QStringLiteral("copyReplaces"));
    connect(copy, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(copy);
    col->addLayout(actions);
}

void CopyDayDialog::toggle(int weekday)
{
    toggleChosenDay(m_chosen, weekday);
    for (ToggleChip *c : m_chips)
        c->setOn(m_chosen.contains(c->property("weekday").toInt()));
}

QCoro::Task<> showCopyDay(WorkoutScreen *screen)
{
    QPointer<WorkoutScreen> self(screen);
    const int from = screen->selectedWeekday();
    auto *dlg = new CopyDayDialog(screen, from);
    QList<int> chosen;
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &chosen] { chosen = dlg->chosen(); });
    co_await runModal(dlg);
    if (chosen.isEmpty() || !self)
        co_return;
    try {
        co_await AppDb::instance().copyRoutineDay(from, chosen);
    } catch (const std::exception &e) {
        if (self)
            screen->tellFailure(QStringLiteral("Couldn't copy the routine"), e);
        co_return;
    }
    if (self)
        showSnack(screen, copiedMessage(chosen));
}

QCoro::Task<> showZoom(QWidget *parent, Exercise exercise)
{
    QString file;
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
        if (pm.height() > 480)
            pm = pm.scaledToHeight(480, Qt::SmoothTransformation);
        dlg->setCardWidth(std::max(240, pm.width() + 48));
        auto *img = new QLabel;
        img->setPixmap(pm);
        col->addWidget(img, 0, Qt::AlignHCenter);
    }
    co_await runModal(dlg);
}

} // namespace vexo
