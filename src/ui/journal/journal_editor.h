// Today's entry: the date, the five moods, the text, the photo and "Save today". It only
// reports changes; the screen decides when they are stored.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vexo {

// The picture at `path` cropped to fill `size` with rounded corners; null when it cannot load.
QPixmap roundedCrop(const QString &path, QSize size, int radius);

class JournalEditor : public QFrame {
    Q_OBJECT
public:
    explicit JournalEditor(QWidget *parent = nullptr);

    // Fills the editor without counting as a change.
    void fill(int mood, const QString &text, const QString &photoPath);
    void setDate(const QDate &today);
    int mood() const { return m_mood; }
    QString text() const;
    QString photoPath() const { return m_photo; }
    void setPhotoPath(const QString &path); // counts as a change

Q_SIGNALS:
    void edited();
    void pickPhoto();
    void save();

private:
    void tapMood(int mood);
    void refreshMoods();
    void refreshPhoto();

    QLabel *m_date;
    QList<QToolButton *> m_moods;
    QPlainTextEdit *m_text;
    QPushButton *m_photoButton;
    QLabel *m_thumb;
    QToolButton *m_clearPhoto;
    QPushButton *m_save;
    int m_mood = 0;
    QString m_photo;
    std::optional<QString> m_thumbOf; // the photo whose thumbnail is shown
    bool m_filling = false;
};

} // namespace vexo
