/*
 * Asks for a day or a time on a modal card and gives the answer back through a coroutine. Both
 * pickers take the same path: build the controls, add the shared button row, and wait for the card
 * to close. The chosen value is copied into a local when the dialog is accepted, so no control is
 * read after the wait. Cancelling, or closing the card in another way, gives none.
 */
#include "ui/editors/pickers.h"

#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/role_label.h"

#include "ui/kit/icons.h"
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Builds the Cancel and OK buttons and ties them to the dialog's reject and accept. The row has no
// owner until the caller adds it to a layout, which then takes it over.
QHBoxLayout *actionRow(VexoModal *dlg, const QString &okText)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *ok = new QPushButton(okText);
    ok->setObjectName(QStringLiteral("pickerOk"));
    for (QPushButton *b : {cancel, ok}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in
        // another control could then press one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    return row;
}

// Hours and minutes read with two digits, as a clock does.
class TwoDigitSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads to a width of two with zeros: 7 reads "07" and 12 stays "12".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// The four colours fill %1 to %4, and a place used several times gets the same colour each time.
// The text is made anew on each call, so it carries the current palette.
QString calendarStyle()
{
    return QStringLiteral(
               "QCalendarWidget QWidget { background: %1; color: %2; }"
               "QCalendarWidget QAbstractItemView { background: %1; color: %2; selection-background-color: %3;"
               " selection-color: white; outline: none; }"
               "QCalendarWidget QAbstractItemView:disabled { color: %4; }"
               "QCalendarWidget QToolButton { color: %2; font-weight: 600; padding: 4px 8px; }"
               "QCalendarWidget QToolButton::menu-indicator { image: none; }"
               "QCalendarWidget QSpinBox { padding: 2px 6px; }"
               "QCalendarWidget #qt_calendar_navigationbar { background: %1; }")
        .arg(cssColor(Vexo::panel), cssColor(Vexo::text), cssColor(Vexo::purple), cssColor(Vexo::faint));
}
} // namespace

// Shows a calendar limited to the days from first to last, with initial selected, and gives the
// day that was accepted.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *parent, QDate initial, QDate first, QDate last)
{
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(QStringLiteral("datePicker"));
    dlg->setCardWidth(360);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(18, 18, 18, 12);
    col->setSpacing(10);
    col->addWidget(vLabel(QStringLiteral("Pick a day"), TextRole::titleMedium));
    auto *cal = new QCalendarWidget;
    cal->setObjectName(QStringLiteral("calendar"));
    cal->setGridVisible(false);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setFirstDayOfWeek(Qt::Monday);
    // The range is set before the selection, so that the initial day is placed within the caller's
    // limits.
    cal->setDateRange(first, last);
    cal->setSelectedDate(initial);
    cal->setMinimumHeight(260);
    onTheme(cal, [cal] {
        cal->setStyleSheet(calendarStyle());
        // Weekend and header colours are text formats of the calendar, apart from its style sheet,
        // so they are set again in the same callback.
        QTextCharFormat weekend;
        weekend.setForeground(Vexo::lilac);
        cal->setWeekdayTextFormat(Qt::Saturday, weekend);
        cal->setWeekdayTextFormat(Qt::Sunday, weekend);
        QTextCharFormat head;
        head.setForeground(Vexo::faint);
        cal->setHeaderTextFormat(head);
        // The toolkit's own month arrows are green; use the app's glyphs.
        if (auto *prev = cal->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
            prev->setIcon(glyphIcon(QStringLiteral("chevron_left"), VColor::text));
        // Both arrows are looked up by the names Qt gives them inside its calendar. If a lookup
        // finds nothing, that arrow just keeps its own picture.
        if (auto *next = cal->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
            next->setIcon(glyphIcon(QStringLiteral("chevron_right"), VColor::text));
    });
    col->addWidget(cal);
    col->addLayout(actionRow(dlg, QStringLiteral("OK")));
    // A double click or Enter on a day accepts at once, with the same result as selecting it and
    // pressing OK.
    QObject::connect(cal, &QCalendarWidget::activated, dlg, &QDialog::accept);
    QDate picked;
    // Writes to a local of the coroutine, which stays alive because the coroutine is suspended in
    // runModal() while the card is open.
    QObject::connect(dlg, &QDialog::accepted, dlg, [cal, &picked] { picked = cal->selectedDate(); });
    const int result = co_await runModal(dlg);
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *parent, QTime initial)
{
    auto *dlg = new VexoModal(parent);
    dlg->setObjectName(QStringLiteral("timePicker"));
    dlg->setCardWidth(300);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(20, 18, 20, 12);
    col->setSpacing(12);
    col->addWidget(vLabel(QStringLiteral("Pick a time"), TextRole::titleMedium));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *hour = new TwoDigitSpin;
    hour->setObjectName(QStringLiteral("hour"));
    auto *minute = new TwoDigitSpin;
    minute->setObjectName(QStringLiteral("minute"));
    hour->setRange(0, 23);
    minute->setRange(0, 59);
    // Stepping up from 23 gives 00, and from 59 gives 00 as well. The two fields are not linked,
    // so minutes that wrap leave the hour alone.
    hour->setWrapping(true);
    minute->setWrapping(true);
    // Sets a field between its own up and down buttons, which replace the built-in ones switched
    // off here. It returns a layout that the caller must add to the row.
    auto stepper = [](QSpinBox *s) {
        s->setAlignment(Qt::AlignCenter);
        s->setFont(vFont(22, QFont::DemiBold));
        s->setFixedWidth(78);
        s->setButtonSymbols(QAbstractSpinBox::NoButtons);
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        auto *up = vIconButton(QStringLiteral("expand_less"), 20, QString(), VColor::muted);
        auto *down = vIconButton(QStringLiteral("expand_more"), 20, QString(), VColor::muted);
        QObject::connect(up, &QToolButton::clicked, s, [s] { s->stepUp(); });
        QObject::connect(down, &QToolButton::clicked, s, [s] { s->stepDown(); });
        box->addWidget(up, 0, Qt::AlignHCenter);
        box->addWidget(s);
        box->addWidget(down, 0, Qt::AlignHCenter);
        return box;
    };
    hour->setValue(initial.hour());
    minute->setValue(initial.minute());
    row->addLayout(stepper(hour));
    auto *colon = vLabel(QStringLiteral(":"), TextRole::titleLarge);
    row->addWidget(colon);
    row->addLayout(stepper(minute));
    row->addStretch(1);
    col->addLayout(row);
    col->addLayout(actionRow(dlg, QStringLiteral("OK")));
    QTime picked;
    QObject::connect(dlg, &QDialog::accepted, dlg,
                     [hour, minute, &picked] { picked = QTime(hour->value(), minute->value()); });
    const int result = co_await runModal(dlg);
    // Midnight is a valid time and is returned as 00:00; only a time that was not filled in counts
    // as invalid.
    if (result != QDialog::Accepted || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

} // namespace vexo
