/*
 * Offers the palette, currency, weight unit and greeting name, and shows their current values. A
 * choice starts a coroutine that stores it, and refresh() copies the palette, currency and unit in
 * force back into the controls, whether the change began here or elsewhere. The name takes a
 * separate path: it comes with the page's snapshot through apply(), because the user may be typing
 * in that field.
 */
#include "ui/settings/appearance_card.h"

#include "core/app_db.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/setting_store.h"
#include "core/settings/shell_settings.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/theme.h"
#include "ui/settings/card_look.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/wrap_label.h"
#include "ui/widgets/section_header.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace vexo {

// Code EUR, symbol € and name Euro give "EUR · € — Euro".
QString currencyEntry(const Currency &c)
{
    return c.code + QStringLiteral(" \u00B7 ") + c.symbol + QStringLiteral(" \u2014 ") + c.name;
}

// The sample amount is formatted with the active currency, so the text is out of date once that
// changes; refresh() asks for it again.
QString currencyHint()
{
    return QStringLiteral("Changes how amounts are written \u2014 ") + Money::fmt(1234.5) +
           QStringLiteral(". Existing numbers are not converted.");
}

QString weightHint()
{
    return QStringLiteral("Workout weights show as ") + Units::fmtWeight(20) +
           QStringLiteral(" \u2014 pounds for the US and UK, kilos elsewhere. Your logs are stored once and simply "
                          "shown in the unit you pick.");
}

namespace {

// The radius is half the height, which makes the ends of the control round.
const SegmentedControl::Look kToggleLook{
    .height = 30, .radius = 15, .fontPx = 12, .weightOn = QFont::DemiBold, .weightOff = QFont::Normal, .iconPx = 14};
QLabel *hintLine()
{
    auto *l = new WrapLabel;
    l->setFont(vFont(11));
    setTextRole(l, TextRole::faint);
    l->setWordWrap(true);
    return l;
}

QLabel *lineLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setFont(vFont(12.5));
    setTextRole(l, TextRole::muted);
    return l;
}
} // namespace

AppearanceCard::AppearanceCard(SettingsScreen *page) : m_page(page)
{
    setObjectName(QStringLiteral("appearanceCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The order matters: index 0 is dark and 1 is light, both in the picked handler and in
    // refresh().
    m_palette =
        new SegmentedControl({{QStringLiteral("dark"), QStringLiteral("Dark"), QStringLiteral("dark_mode_rounded")},
                              {QStringLiteral("light"), QStringLiteral("Light"), QStringLiteral("light_mode_rounded")}},
                             kToggleLook);
    col->addWidget(vHeader({new VIcon(QStringLiteral("palette_outlined"), 17, VColor::purpleHi),
                            cardCaption(QStringLiteral("APPEARANCE")), vSpacer(), m_palette}));
    col->addSpacing(12);

    auto *currencyRow = new QHBoxLayout;
    currencyRow->setSpacing(0);
    currencyRow->addWidget(new VIcon(QStringLiteral("payments_outlined"), 15, VColor::faint));
    currencyRow->addSpacing(8);
    currencyRow->addWidget(lineLabel(QStringLiteral("Currency")));
    currencyRow->addSpacing(12);
    m_currency = new QComboBox;
    m_currency->setObjectName(QStringLiteral("currencyBox"));
    m_currency->setFont(vFont(12.5));
    m_currency->setMinimumWidth(60);
    // A long entry elides instead of widening the card on a narrow window.
    m_currency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_currency->setMinimumContentsLength(8);
    m_currency->setMaxVisibleItems(14);
    // The code is stored as item data, and both the pick and the lookup in refresh() go by it, so
    // the visible entry can be reworded freely.
    for (const Currency &c : Money::currencies())
        m_currency->addItem(currencyEntry(c), c.code);
    currencyRow->addWidget(m_currency, 1);
    col->addLayout(currencyRow);
    col->addSpacing(4);
    m_currencyHint = hintLine();
    m_currencyHint->setObjectName(QStringLiteral("currencyHintLabel"));
    col->addWidget(m_currencyHint);
    col->addSpacing(12);

    // Index 0 is kg and 1 is lb; the picked handler and refresh() count on this order.
    m_unit = new SegmentedControl(
        {{QStringLiteral("kg"), QStringLiteral("kg")}, {QStringLiteral("lb"), QStringLiteral("lb")}}, kToggleLook);
    col->addWidget(vHeader({new VIcon(QStringLiteral("fitness_center_rounded"), 15, VColor::faint),
                            lineLabel(QStringLiteral("Weight units")), vSpacer(), m_unit}));
    col->addSpacing(4);
    m_weightHint = hintLine();
    m_weightHint->setObjectName(QStringLiteral("weightHintLabel"));
    col->addWidget(m_weightHint);
    col->addSpacing(12);

    m_name = settingsField();
    col->addWidget(new LabelledField(QStringLiteral("Your name (dashboard greeting)"), m_name));

    onTheme(m_currency, [this] {
        m_currency->view()->setStyleSheet(QStringLiteral("QAbstractItemView { background: %1; color: %2; }")
                                              .arg(cssColor(Vexo::panel2), cssColor(Vexo::text)));
    });
    connect(m_palette, &SegmentedControl::picked, this, [this](int i) { runLogged(setLight(i == 1)); });
    // activated comes only from a choice by the user, so setCurrentIndex() in refresh() does not
    // store the currency again.
    connect(m_currency, &QComboBox::activated, this,
            [this](int i) { runLogged(pickCurrency(m_currency->itemData(i).toString())); });
    connect(m_unit, &SegmentedControl::picked, this,
            [this](int i) { runLogged(pickUnit(i == 1 ? WeightUnit::lb : WeightUnit::kg)); });
    // textEdited is emitted for typing but not for setText(), so a name filled in by the program
    // is not written back. Each edit starts its own storeName().
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { runLogged(storeName(t)); });
    // The currency or unit may change elsewhere (a sync, an import).
    connect(&Money::changed(), &ObservableInt::valueChanged, this, [this] { refresh(); });
    connect(&Units::changed(), &ObservableInt::valueChanged, this, [this] { refresh(); });
    connect(&themeRev(), &ObservableInt::valueChanged, this, [this] { refresh(); });
    connect(page, &SettingsScreen::snapshotApplied, this, [this] { apply(m_page->snapshot()); });
    // Fills everything but the name, which waits for a snapshot.
    refresh();
}

void AppearanceCard::apply(const SettingsSnapshot &s)
{
    showStored(m_name, s.userName);
    refresh();
}

void AppearanceCard::refresh()
{
    m_palette->setIndex(Vexo::light ? 1 : 0);
    // findData() gives -1 for a code that is not in the list, and the selection is then left as it
    // was.
    const int at = m_currency->findData(Money::active().code);
    if (at >= 0 && at != m_currency->currentIndex())
        m_currency->setCurrentIndex(at);
    m_currencyHint->setText(currencyHint());
    m_unit->setIndex(Units::weight() == WeightUnit::lb ? 1 : 0);
    m_weightHint->setText(weightHint());
}

// Picking the palette already in use stores nothing and repaints nothing. After the wait no member
// is touched, so this coroutine needs no guard for the card, unlike the two below.
QCoro::Task<> AppearanceCard::setLight(bool light)
{
    if (light == Vexo::light)
        co_return;
    // The colours change in memory first; the views repaint only once the choice is stored.
    Vexo::use(light);
    m_palette->setIndex(light ? 1 : 0);
    co_await settings::set(shell_settings::kLightTheme, light);
    themeRev().advance();
}

// The code is taken by value because the coroutine goes on after the handler's temporary string is
// gone. The card may be deleted during the wait, so it is checked before refresh().
QCoro::Task<> AppearanceCard::pickCurrency(QString code)
{
    QPointer<AppearanceCard> self(this);
    co_await Money::set(Money::byCode(code));
    if (self)
        refresh();
}

// Guards the card across the wait in the same way as pickCurrency().
QCoro::Task<> AppearanceCard::pickUnit(WeightUnit unit)
{
    QPointer<AppearanceCard> self(this);
    co_await Units::set(unit);
    if (self)
        refresh();
}

// Edits can overlap. If "An" is still being stored when the field already reads "Ann", the first
// call finds other text and leaves the modified mark for the second to clear. The comparison uses
// the text as typed, not the trimmed form that is stored, so a trailing space does not keep the
// mark set.
QCoro::Task<> AppearanceCard::storeName(QString text)
{
    QPointer<QLineEdit> field(m_name);
    co_await settings::set(dash_settings::kUserName, text.trimmed());
    // Stored as it stands: a later change from elsewhere may show again.
    if (field && field->text() == text)
        field->setModified(false);
}

} // namespace vexo
