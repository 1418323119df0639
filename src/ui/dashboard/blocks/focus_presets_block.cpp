/*
 * Offers three preset lengths while the focus timer is idle, and the remaining time, the session's
 * label and a link to the focus section while it is active. All of it is read from FocusService,
 * whose changed signal drives the block. m_wasIdle and m_remaining record which of the two views
 * is up, so that a running timer only has its label text replaced and the widgets are rebuilt on a
 * switch.
 */
#include "ui/dashboard/blocks/focus_presets_block.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/dashboard_ops.h"
#include "services/focus_service.h"
#include "ui/dashboard/dash_links.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;

FocusPresetsBlock::FocusPresetsBlock(QWidget *parent) : ColumnBlock(parent)
{
    connect(&FocusService::instance(), &FocusService::changed, this, [this] {
        const bool idle = !FocusService::instance().active();
        // A null m_remaining means there is no label to update. That is the case in the idle view,
        // so a change that arrives there rebuilds the presets.
        if (idle != m_wasIdle || !m_remaining)
            rebuild();
        else
            m_remaining->setText(FocusService::instance().remainingLabel());
    });
    // Fills the block at once, since its content depends on the service and not on a snapshot.
    rebuild();
}

void FocusPresetsBlock::rebuild()
{
    clearLayout(m_col);
    // The label went with the cleared layout, so the pointer is reset before the signal handler
    // can use it; only the active branch sets it again.
    m_remaining = nullptr;
    FocusService &f = FocusService::instance();
    m_wasIdle = !f.active();
    m_col->addStretch();
    if (m_wasIdle) {
        auto *wrap = new QWidget;
        auto *flow = new FlowLayout(8, 8, false, wrap);
        for (int preset : {25, 50, 90}) {
            auto *b = new QPushButton(QString::number(preset) + QStringLiteral(" min"));
            b->setObjectName(QStringLiteral("preset%1").arg(preset));
            b->setCursor(Qt::PointingHandCursor);
            // The colours are written into the style sheet as text, so a palette change needs the
            // whole string built again.
            onTheme(b, [b] {
                b->setStyleSheet(
                    QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 10px; "
                                   "padding: 8px 14px; font-size: 12.5px; font-weight: 700; }"
                                   "QPushButton:hover { background: %3; }")
                        .arg(cssColor(Vexo::purpleHi), cssColor(withAlphaF(Vexo::purpleHi, 0.16)),
                             cssColor(withAlphaF(Vexo::purpleHi, 0.26))));
            });
            connect(b, &QPushButton::clicked, this, [this, preset] {
                // The length is set before start(), so the session begins with the chosen preset.
                FocusService::instance().minutes = preset;
                FocusService::instance().start();
                rebuild();
            });
            flow->addWidget(b);
        }
        m_col->addWidget(wrap, 0, Qt::AlignHCenter);
    } else {
        m_remaining = text(f.remainingLabel(), 28, VColor::purpleHi, QFont::Black);
        m_remaining->setFont(vFont(28, QFont::Black, true));
        m_remaining->setAlignment(Qt::AlignCenter);
        m_col->addWidget(m_remaining);
        // A session without a label gets the word "focusing" in its place.
        auto *label = text(f.label.isEmpty() ? QStringLiteral("focusing") : f.label, 11.5, VColor::muted);
        label->setAlignment(Qt::AlignCenter);
        m_col->addWidget(label);
        auto *open = button(QStringLiteral("Open Focus"), {}, ButtonKind::text,
                            [] { dashlinks::openSection(PortalSection::focus); });
        m_col->addWidget(open, 0, Qt::AlignHCenter);
    }
    m_col->addStretch();
}

} // namespace vexo
