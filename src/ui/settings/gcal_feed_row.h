// One subscribed calendar feed on the Google Calendar card, in a framed box: its switch, the
// colour dot that steps through the event colours, the name over the address, "Edit" and
// "Remove".
#pragma once

#include "services/gcal_settings.h"

#include <QAbstractButton>
#include <QFrame>

class QToolButton;

namespace vexo {

class ClampedLabel;
class SettingsSwitch;

// The seven event colours in the order a tap on the dot steps through them.
const QList<quint32> &gcalColors();
// The colour after `current`; the first after the last, and the first for one not in the list.
quint32 nextGcalColor(quint32 current);

// A filled circle in a feed's colour.
class GcalColorDot : public QAbstractButton {
    Q_OBJECT
public:
    explicit GcalColorDot(QWidget *parent = nullptr);
    void setColor(quint32 argb);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    quint32 m_color = kGCalDefaultColor;
};

class GcalFeedRow : public QFrame {
    Q_OBJECT
public:
    explicit GcalFeedRow(const GCalCalendar &feed, QWidget *parent = nullptr);
    const GCalCalendar &feed() const { return m_feed; }

    SettingsSwitch *enabledSwitch() const { return m_switch; }
    GcalColorDot *dot() const { return m_dot; }
    ClampedLabel *nameLabel() const { return m_name; }
    ClampedLabel *urlLabel() const { return m_url; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void switched(bool on);
    void colorTapped();
    void editRequested();
    void removeRequested();

protected:
    // The frame is painted: a style sheet per row costs a restyle of the row on every build.
    void paintEvent(QPaintEvent *) override;

private:
    void restyle();

    GCalCalendar m_feed;
    SettingsSwitch *m_switch;
    GcalColorDot *m_dot;
    ClampedLabel *m_name;
    ClampedLabel *m_url;
    QToolButton *m_edit;
    QToolButton *m_remove;
};

} // namespace vexo
