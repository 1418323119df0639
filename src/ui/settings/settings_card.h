// The collapsible frame every Settings card sits in: open, it shows the card's body; collapsed,
// one line with the icon and the title in capitals. The contents cross-fade, the height follows
// and the chevron in the corner turns. The body may be made later than the frame: the page
// shows its frames at once and fills in the bodies around the first frame.
#pragma once

#include <QFrame>
#include <functional>

class QVBoxLayout;
class QVariantAnimation;
class QToolButton;

namespace vexo {

class FadeVeil;
class SettingsChevron;

class SettingsCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 140;
    static constexpr int kSizeMs = 240;

    SettingsCard(const QString &key, const QString &icon, const QString &title, QWidget *body,
                 QWidget *parent = nullptr);
    // A frame whose body `make` builds when first needed (ensureBody(), body(), opening).
    SettingsCard(const QString &key, const QString &icon, const QString &title, std::function<QWidget *()> make,
                 QWidget *parent = nullptr);

    QString key() const { return m_key; }
    QString title() const { return m_title; }
    bool isOpen() const { return m_open; }
    // The body, built now when it was not yet.
    QWidget *body();
    bool hasBody() const { return m_body != nullptr; }
    void ensureBody();
    QToolButton *toggleButton() const;
    SettingsChevron *chevron() const { return m_chevron; }
    bool animating() const;

    // Shows the body or the collapsed line; `animate` false jumps to the end at once.
    void setOpen(bool open, bool animate = true);
    // Narrow windows start the body lower; wide ones keep the right edge clear of the toggle.
    void setNarrow(bool narrow);

Q_SIGNALS:
    void toggleRequested(const QString &key);

private:
    void build(const QString &icon, const QString &title);
    void placeContent();
    void endFade();
    int contentHeight(int width) const;

    QString m_key;
    QString m_title;
    bool m_open = true;
    bool m_narrow = false;
    QWidget *m_clip;
    QVBoxLayout *m_clipLayout;
    std::function<QWidget *()> m_make;
    QWidget *m_body = nullptr;
    QWidget *m_line;
    FadeVeil *m_veil;
    SettingsChevron *m_chevron;
    QVariantAnimation *m_size;
    QVariantAnimation *m_fade;
};

// The expand-more glyph, turned by `angle` degrees (0 pointing down, -90 pointing right).
class SettingsChevron : public QWidget {
    Q_OBJECT
public:
    explicit SettingsChevron(QWidget *parent = nullptr);
    double angle() const { return m_angle; }
    void turnTo(double angle, bool animate);
    QToolButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_angle = 0;
    QVariantAnimation *m_turn;
    QToolButton *m_button;
};

} // namespace vexo
