// The Appearance card: the dark or light palette, the currency amounts are written in, the
// unit workout weights show in, and the name the dashboard greets. Every change is stored at
// once.
#pragma once

#include "core/money.h"
#include "core/units.h"
#include "ui/settings/settings_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vexo {

class SettingsScreen;
class SegmentedControl;

// "EUR · € — Euro"
QString currencyEntry(const Currency &c);
// "Changes how amounts are written — €1,234.50. Existing numbers are not converted."
QString currencyHint();
// "Workout weights show as 20 kg — …"
QString weightHint();

class AppearanceCard : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    QCoro::Task<> setLight(bool light);
    QCoro::Task<> pickCurrency(QString code);
    QCoro::Task<> pickUnit(WeightUnit unit);

    SegmentedControl *paletteToggle() const { return m_palette; }
    SegmentedControl *unitToggle() const { return m_unit; }
    QLineEdit *nameField() const { return m_name; }

private:
    void refresh();
    QCoro::Task<> storeName(QString text);

    SettingsScreen *m_page;
    SegmentedControl *m_palette;
    QComboBox *m_currency;
    QLabel *m_currencyHint;
    SegmentedControl *m_unit;
    QLabel *m_weightHint;
    QLineEdit *m_name;
};

} // namespace vexo
