/*
 * Lays the bar out once in the constructor, with the panel closed, then asks the settings store
 * whether it was left open. The answer may come later and can only open the panel. From then on
 * m_open is the one state: the loaded value and the click both set it and call applyOpen, which
 * brings the panel and the button in line, and a click also writes it back.
 */
#include "ui/widgets/mobile_filters.h"

#include "core/settings/setting_store.h"
#include "ui/kit/icons.h"
#include "ui/kit/scroll_column.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

VMobileFilters::VMobileFilters(settings::Setting<bool> open, const QList<QWidget *> &leading, QWidget *trailing,
                               const QList<QWidget *> &filters, QWidget *parent)
    : QWidget(parent), m_setting(open)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QScrollArea *scroll = kit::sideScroller(nullptr, this);
    auto *strip = new QWidget(scroll);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(6);
    for (QWidget *w : leading)
        stripRow->addWidget(w);
    stripRow->addStretch(1);
    scroll->setWidget(strip);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Read after the leading views are in the strip, so the row is at least as tall as they ask
    // for.
    scroll->setMinimumHeight(strip->sizeHint().height());
    row->addWidget(scroll, 1);
    if (trailing) {
        row->addSpacing(6);
        row->addWidget(trailing);
    }
    if (!filters.isEmpty()) {
        row->addSpacing(2);
        m_toggle =
            vIconButton(QStringLiteral("filter_list_rounded"), 19, QStringLiteral("Filters"), VColor::muted, this);
        m_toggle->setObjectName(QStringLiteral("filtersToggle"));
        m_toggle->setStyleSheet(QStringLiteral("QToolButton { padding: 6px; border-radius: 8px; }"));
        connect(m_toggle, &QToolButton::clicked, this, &VMobileFilters::toggle);
        row->addWidget(m_toggle);
    }
    col->addLayout(row);

    if (!filters.isEmpty()) {
        m_panel = new QWidget(this);
        auto *pcol = new QVBoxLayout(m_panel);
        pcol->setContentsMargins(0, 10, 0, 0);
        pcol->setSpacing(0);
        for (QWidget *f : filters) {
            pcol->addWidget(f, 0, Qt::AlignLeft);
            pcol->addSpacing(8);
        }
        col->addWidget(m_panel);
    }
    applyOpen();

    // A stored false needs no work, as the panel starts closed, and ignoring it keeps a late
    // answer from closing a panel opened meanwhile. With `this` as context the callback is dropped
    // once the bar is destroyed.
    QCoro::connect(settings::get(m_setting), this, [this](bool open) {
        if (open) {
            m_open = true;
            applyOpen();
        }
    });
}

void VMobileFilters::applyOpen()
{
    // Both pointers stay null when the bar was given no filters.
    if (m_panel)
        m_panel->setVisible(m_open);
    if (m_toggle) {
        m_toggle->setIcon(glyphIcon(QStringLiteral("filter_list_rounded"), m_open ? VColor::purpleHi : VColor::muted));
        m_toggle->setToolTip(m_open ? QStringLiteral("Hide filters") : QStringLiteral("Filters"));
    }
}

void VMobileFilters::toggle()
{
    m_open = !m_open;
    applyOpen();
    // Fire and forget: the panel's state is a convenience, a failed write changes nothing visible.
    auto write = settings::set(m_setting, m_open);
    QCoro::connect(std::move(write), this, [] {});
}

} // namespace vexo
