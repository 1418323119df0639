// The Options card: the product's web pages in the system's browser, the section introductions
// shown again, and the personal keys of the two cover-art services (write-only).
#pragma once

#include "ui/settings/settings_data.h"

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace vexo {

class SettingsScreen;

struct OptionLink {
    const char *label;
    const char *icon;
    const char *url;
};
// The four pages, in button order.
const QList<OptionLink> &optionLinks();

inline const QString kIntrosReset =
    QStringLiteral("Section intros will show again the next time you open each section.");

class OptionsCard : public QWidget {
    Q_OBJECT
public:
    explicit OptionsCard(SettingsScreen *page);
    void apply(const SettingsSnapshot &s);

    // Opens a web page outside the application; tests put a recorder in place.
    static std::function<bool(const QUrl &)> &openUrl();

    QCoro::Task<> replayIntros();
    // Stores the typed key under `name`; an empty field keeps the stored one.
    QCoro::Task<> saveKey(QString name);
    QCoro::Task<> removeKey(QString name);

    QList<QPushButton *> linkButtons() const { return m_links; }
    QLineEdit *artKeyField() const { return m_artKey; }
    QLineEdit *tmdbKeyField() const { return m_tmdbKey; }
    QPushButton *removeArtKeyButton() const { return m_removeArt; }
    QPushButton *removeTmdbKeyButton() const { return m_removeTmdb; }

private:
    QWidget *keyRow(const QString &label, const QString &name, QLineEdit *&field, QPushButton *&remove);
    void showStored(const QString &name, bool stored);

    SettingsScreen *m_page;
    QList<QPushButton *> m_links;
    QPushButton *m_replay;
    QLineEdit *m_artKey = nullptr;
    QLineEdit *m_tmdbKey = nullptr;
    QPushButton *m_removeArt = nullptr;
    QPushButton *m_removeTmdb = nullptr;
};

} // namespace vexo
