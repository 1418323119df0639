// The Settings page: the title, its sub-line and 17 collapsible cards in a fixed order, each
// around the controls of one service. It loads everything once when first shown (and again
// after an import), writes every change at once, and remembers which cards are collapsed.
// Showing it builds the card frames and the bodies that fill the first screen; the other
// bodies follow after the first frame, one per turn of the event loop (those on screen first),
// or at once when something needs one (opening its card, body()).
#pragma once

#include "ui/settings/settings_data.h"

#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vexo {

class DataLocationCard;
class DataToolsCard;
class DeviceSyncCard;
class FolderSyncCard;
class ImportingCard;
class ScreenBinding;
class SettingsCard;

struct SettingsCardInfo {
    const char *key;
    const char *title;
    const char *icon;
};
// The 17 cards in page order.
const QList<SettingsCardInfo> &settingsCards();

inline const QString kSettingsSubline =
    QStringLiteral("Turn sections on/off, or give them a daily time window \u2014 e.g. Gaming only after work hours.");

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    // ---- state ----
    const SettingsSnapshot &snapshot() const { return m_snap; }
    // The first load has reached every card (every body is built).
    bool loaded() const { return m_loads > 0 && m_unbuilt == 0; }
    // The first load is shown on every card inside the visible part of the page.
    bool shownLoaded() const;
    // Cards whose bodies are still to be built.
    int unbuilt() const { return m_unbuilt; }
    int loads() const { return m_loads; }
    const QStringList &shut() const { return m_shut; }
    QString lastMessage() const { return m_lastMessage; }

    // ---- actions ----
    // Reads everything the page shows and shows it; completes when it is shown (or failed, and
    // the values shown stay).
    QCoro::Task<> reload();
    ScreenBinding *binding() const { return m_binding; }
    // A card that shows a secret was used: reads the secrets the page shows, asking the keyring
    // even after a refusal, and shows them. The page opens without asking it.
    QCoro::Task<> readSecrets();
    // Collapses an open card or opens a collapsed one, then stores the set.
    QCoro::Task<> toggleBlock(QString key);
    // A message at the bottom of the window: only while the page is shown, unless
    // `whileExists` (the page still exists, shown or not).
    void say(const QString &text, bool whileExists = false);

    // ---- views (tests, screenshots) ----
    const QList<SettingsCard *> &cards() const { return m_cards; }
    SettingsCard *card(const QString &key) const;
    // These build their card's body when it is not built yet.
    DataToolsCard *dataTools();
    DeviceSyncCard *deviceSync();
    FolderSyncCard *folderSync();
    ImportingCard *importing();
    DataLocationCard *dataLocation();
    QScrollArea *scroller() const { return m_scroll; }

Q_SIGNALS:
    void snapshotApplied();
    void messageShown(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void apply(const SettingsSnapshot &s);
    QCoro::Task<> loadShut();
    QWidget *makeBody(const QString &key);
    void buildFirstScreen();
    void queueNextBody();
    void buildNextBody();
    QRect seenRect() const;
    void applyNarrow();

    SettingsSnapshot m_snap;
    int m_loads = 0;
    ScreenBinding *m_binding = nullptr;
    bool m_started = false;
    bool m_shutRead = false;
    QStringList m_shut;
    QString m_lastMessage;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QList<SettingsCard *> m_cards;
    DataToolsCard *m_dataTools = nullptr;
    DeviceSyncCard *m_deviceSync = nullptr;
    FolderSyncCard *m_folderSync = nullptr;
    ImportingCard *m_importing = nullptr;
    DataLocationCard *m_dataLocation = nullptr;
    int m_narrow = -1;
    int m_unbuilt = 0;
    bool m_bodyQueued = false;
};

} // namespace vexo
