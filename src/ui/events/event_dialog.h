// The one editor of calendar events. New: a local event; edit: a local event (or an orphan overlay
// row's stored copy, when its linkedUid is empty); feed: the user's own information (booked,
// location, notes, tickets) on a feed event, written as an overlay row. Nothing is written before
// Save, Delete or Undo.
#pragma once

#include "core/records/events.h"
#include "ui/editors/editor_frame.h"

#include <QAbstractButton>
#include <QDate>
#include <QFrame>
#include <QTime>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vexo {

class VFilterChip;
class TicketsBlock;

// Opens the dialog over the window of `context`; completes when it closes. Messages (the Undo of
// a deletion, ticket failures) appear in the message area of `context`'s window.
QCoro::Task<> showEventDialog(QWidget *context, std::optional<EventItem> event = std::nullopt,
                              std::optional<QDateTime> initialDay = std::nullopt);

// A bordered full-width tile with a label and an on/off switch.
class SwitchTile : public QFrame {
    Q_OBJECT
public:
    SwitchTile(const QString &label, bool on, const QColor &onColor, QWidget *parent = nullptr);
    QCheckBox *toggle() const { return m_check; }
    bool isOn() const;

Q_SIGNALS:
    void toggled(bool on);

private:
    void restyle();
    QLabel *m_label;
    QCheckBox *m_check;
    QColor m_on;
};

// A tappable box: icon, a label in a fixed column, the value, an edit glyph.
class DateRow : public QAbstractButton {
    Q_OBJECT
public:
    DateRow(const QString &glyph, const QString &label, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const { return m_value; }
    QSize sizeHint() const override { return {300, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_glyph;
    QString m_label;
    QString m_value;
};

class EventDialog : public EditorFrame {
    Q_OBJECT
public:
    enum class Mode { create, edit, feed };
    using DatePick = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)>;
    using TimePick = std::function<QCoro::Task<std::optional<QTime>>(QWidget *, QTime)>;

    EventDialog(QWidget *context, std::optional<EventItem> event, std::optional<QDateTime> initialDay, QWidget *parent);

    Mode mode() const { return m_mode; }
    QString dialogTitle() const;
    QLineEdit *titleField() const { return m_title; }

    QDateTime start() const { return m_start; }
    std::optional<QDateTime> end() const { return m_end; }
    EventTag tag() const { return m_tag; }
    void setTag(EventTag t);
    void clearEnd();

    // Tests replace the pickers.
    void setPickers(DatePick date, TimePick time);

    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    QCoro::Task<> save();
    QCoro::Task<> remove();

    static QString startText(const QDateTime &start, bool allDay);
    static QString feedSchedule(const EventItem &e);

private:
    void refresh();

    QPointer<QWidget> m_context;
    Mode m_mode;
    std::optional<EventItem> m_event;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
    EventTag m_tag = EventTag::general;
    DatePick m_pickDate;
    TimePick m_pickTime;

    QLineEdit *m_title = nullptr;
    QList<VFilterChip *> m_tagChips;
    SwitchTile *m_allDayTile = nullptr;
    SwitchTile *m_bookedTile = nullptr;
    DateRow *m_startRow = nullptr;
    DateRow *m_endRow = nullptr;
    QPushButton *m_clearEnd = nullptr;
    QLineEdit *m_location = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    TicketsBlock *m_tickets = nullptr;
};

} // namespace vexo
