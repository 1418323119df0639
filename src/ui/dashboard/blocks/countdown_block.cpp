#include "ui/dashboard/blocks/countdown_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/tap_area.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/role_label.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

CountdownBlock::CountdownBlock(QWidget *parent) : ColumnBlock(parent)
{
    onTap(this, [this] {
        if (m_date.isValid())
            edit();
    });
    setCursor(Qt::ArrowCursor);
}

void CountdownBlock::show(const QString &stored)
{
    const auto c = dash::parseCountdown(stored);
    if (c) {
        m_date = c->date;
        m_label = c->label;
    }
    rebuild();
}

void CountdownBlock::rebuild()
{
    clearLayout(m_col);
    setCursor(m_date.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!m_date.isValid()) {
        m_col->addWidget(new VEmptyState(QStringLiteral("Nothing to count down to."),
                                         QStringLiteral("hourglass_empty_rounded"), QStringLiteral("Pick a date"),
                                         [this] { edit(); }));
        return;
    }
    const int d = dash::countdownDays(Clock::current().date(), m_date);
    m_col->addStretch();
    auto *fig =
        text(dash::countdownFigure(d), d == 0 ? 26 : 34, d < 0 ? VColor::faint : VColor::purpleHi, QFont::Black);
    fig->setFont(vFont(d == 0 ? 26 : 34, QFont::Black, true));
    fig->setAlignment(Qt::AlignCenter);
    m_col->addWidget(fig);
    auto *cap = text(dash::countdownCaption(d, m_label), 12, VColor::muted);
    cap->setAlignment(Qt::AlignCenter);
    cap->setWordWrap(true);
    m_col->addWidget(cap);
    auto *date = text(m_date.toString(QStringLiteral("ddd d MMM yyyy")), 10.5, VColor::faint);
    date->setAlignment(Qt::AlignCenter);
    m_col->addWidget(date);
    m_col->addStretch();
}

void CountdownBlock::edit()
{
    QDialog pick(window());
    pick.setWindowTitle(QStringLiteral("Pick a date"));
    auto *col = new QVBoxLayout(&pick);
    auto *cal = new QCalendarWidget;
    cal->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    cal->setSelectedDate(m_date.isValid() ? m_date : Clock::current().addSecs(2592000).date());
    col->addWidget(cal);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    QObject::connect(bb, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
    col->addWidget(bb);
    if (pick.exec() != QDialog::Accepted)
        return;
    const QDate chosen = cal->selectedDate();

    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("Counting down to…"));
    auto *c2 = new QVBoxLayout(&dlg);
    c2->addWidget(vLabel(QStringLiteral("Counting down to…"), TextRole::titleLarge));
    c2->addWidget(text(QStringLiteral("What is it?"), 11.5, VColor::muted));
    auto *field = new QLineEdit(m_label);
    field->setMinimumWidth(320);
    c2->addWidget(field);
    auto *b2 = new QDialogButtonBox;
    auto *cancel = b2->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    setButtonKind(cancel, ButtonKind::text);
    auto *save = b2->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QObject::connect(b2, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, &dlg, &QDialog::accept);
    c2->addWidget(b2);
    field->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return;
    runLogged(settings::set(dash_settings::kCountdown, chosen.toString(QStringLiteral("yyyy-MM-dd")) +
                                                           QLatin1Char('|') + field->text().trimmed()));
}

void CountdownBlock::apply(const SnapshotPtr &s) { show(s->countdown); }

} // namespace vexo
