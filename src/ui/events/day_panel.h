// The day panel of the month grid: the day's events (tap to edit), then, with the overlay on, the
// day's items of other sections, and "Add event". It rises from the bottom of the window.
#pragma once

#include "ui/events/events_state.h"
#include "ui/kit/vexo_modal.h"

#include <QAbstractButton>
#include <optional>

class QLabel;
class QPushButton;

namespace vexo {

class DayEventLine : public QAbstractButton {
    Q_OBJECT
public:
    DayEventLine(const EventItem &e, QWidget *parent = nullptr);
    const EventItem &event() const { return m_event; }
    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    EventItem m_event;
};

class DayPortalLine : public QWidget {
    Q_OBJECT
public:
    DayPortalLine(const PortalItem &item, QWidget *parent = nullptr);
    const PortalItem &item() const { return m_item; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    PortalItem m_item;
};

class DayPanel : public VexoModal {
    Q_OBJECT
public:
    DayPanel(const cal::EventsState &state, const QDate &day, QWidget *parent);
    QDate day() const { return m_day; }
    QList<DayEventLine *> eventLines() const;
    QPushButton *addButton() const { return m_add; }
    // What the user chose: an event to open, or a new event on this day.
    std::optional<EventItem> chosen() const { return m_chosen; }
    bool addChosen() const { return m_addChosen; }

private:
    QDate m_day;
    QLabel *m_mood = nullptr;
    QPushButton *m_add;
    std::optional<EventItem> m_chosen;
    bool m_addChosen = false;
};

} // namespace vexo
