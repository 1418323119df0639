/*
 * Builds the card where a day's mood, text and photo are edited, and holds the three values until
 * its owner reads them. User changes come in through tapMood, setPhotoPath or the text box and end
 * in edited(); fill() takes the same values in silently. The two refresh methods draw from m_mood
 * and m_photo, so a setter changes the field first and refreshes after. Choosing a file and saving
 * are only signalled: the owner does the work and hands the result back through setPhotoPath or
 * fill.
 */
#include "ui/journal/journal_editor.h"

#include "core/app_db.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_month.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_label.h"
#include "ui/widgets/card_frame.h"
#include "ui/widgets/css_font.h"
#include "ui/widgets/icon_button.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

QPixmap roundedCrop(const QString &path, QSize size, int radius)
{
    QPixmap src(path);
    if (src.isNull())
        return {};
    // Expanding makes the scaled picture cover the whole target, with one side possibly too long:
    // a 400 x 300 photo for 42 x 42 becomes 56 x 42.
    const QPixmap scaled = src.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    p.setClipPath(clip);
    // The offsets are zero or negative, so the overhang is cut evenly on both sides: a width of 56
    // in 42 starts at -7.
    p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return out;
}

JournalEditor::JournalEditor(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("journalEditor"));
    auto *card = vCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    m_date = shapedLabel(QString(), TextRole::faint);
    m_date->setObjectName(QStringLiteral("dateLabel"));
    col->addWidget(m_date);
    auto *ask = shapedLabel(QStringLiteral("How was today?"));
    setCssFont(ask, vFont(15, QFont::Bold));
    col->addWidget(ask);
    auto *moods = new QHBoxLayout;
    moods->setSpacing(8);
    for (const Mood &m : journalMoods()) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("mood%1").arg(m.value));
        b->setText(m.emoji);
        b->setToolTip(m.name);
        b->setFixedSize(46, 46);
        b->setCursor(Qt::PointingHandCursor);
        // The value is copied into the lambda because m refers to a list element that may be gone
        // when the button is clicked.
        connect(b, &QToolButton::clicked, this, [this, v = m.value] { tapMood(v); });
        m_moods << b;
        moods->addWidget(b);
    }
    moods->addStretch(1);
    col->addLayout(moods);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("journalText"));
    m_text->setPlaceholderText(QStringLiteral("Anything worth remembering about today? (optional)"));
    // The box is kept between three and five lines high: a line spacing of 18 gives 70 to 106
    // pixels.
    const int line = m_text->fontMetrics().lineSpacing();
    m_text->setMinimumHeight(line * 3 + 16);
    m_text->setMaximumHeight(line * 5 + 16);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            Q_EMIT edited();
    });
    col->addWidget(m_text);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_photoButton = new QPushButton(glyphIcon(QStringLiteral("photo_camera"), VColor::purpleHi), QString());
    m_photoButton->setObjectName(QStringLiteral("journalPhoto"));
    setButtonKind(m_photoButton, ButtonKind::outlined);
    connect(m_photoButton, &QPushButton::clicked, this, &JournalEditor::pickPhoto);
    row->addWidget(m_photoButton);
    m_thumb = new QLabel;
    m_thumb->setFixedSize(42, 42);
    row->addWidget(m_thumb);
    m_clearPhoto = vIconButton(QStringLiteral("close"), 16, QStringLiteral("Remove photo"));
    connect(m_clearPhoto, &QToolButton::clicked, this, [this] { setPhotoPath(QString()); });
    row->addWidget(m_clearPhoto);
    row->addStretch(1);
    m_save = new QPushButton(glyphIcon(QStringLiteral("check"), QColor(Qt::white)), QStringLiteral("Save today"));
    m_save->setObjectName(QStringLiteral("journalSave"));
    connect(m_save, &QPushButton::clicked, this, &JournalEditor::save);
    row->addWidget(m_save);
    col->addLayout(row);
    onTheme(this, [this] { refreshMoods(); });
    // m_thumbOf holds no value yet, which differs even from an empty path, so this first call runs
    // through and hides the thumbnail and the remove button.
    refreshPhoto();
}

void JournalEditor::setDate(const QDate &today)
{
    m_date->setText(QLocale().toString(today, QStringLiteral("dddd d MMMM")));
}

void JournalEditor::fill(int mood, const QString &text, const QString &photoPath)
{
    m_filling = true;
    m_mood = mood;
    // setPlainText would move the cursor to the start and clear the undo history, so equal text is
    // left alone. When it does run, textChanged fires inside the call, while m_filling is still
    // set.
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
    m_photo = photoPath;
    m_filling = false;
    refreshMoods();
    refreshPhoto();
}

QString JournalEditor::text() const { return m_text->toPlainText(); }

void JournalEditor::setPhotoPath(const QString &path)
{
    m_photo = path;
    refreshPhoto();
    Q_EMIT edited();
}

void JournalEditor::tapMood(int mood)
{
    // A second tap on the chosen mood takes it back: with 4 chosen, tapping 4 gives 0, which means
    // no mood.
    m_mood = m_mood == mood ? 0 : mood;
    refreshMoods();
    Q_EMIT edited();
}

void JournalEditor::refreshMoods()
{
    for (int i = 0; i < m_moods.size(); ++i) {
        // Buttons are matched by position, not by the value they send, so journalMoods() has to
        // list 1, 2, 3 and so on in order.
        const bool chosen = m_mood == i + 1;
        QColor fill = journalMoodColor(i + 1);
        fill.setAlphaF(0.25);
        const QString css =
            chosen ? QStringLiteral("QToolButton{font-size:24px;background:%1;border:2px solid %2;border-radius:12px;}")
                         .arg(fill.name(QColor::HexArgb), journalMoodColor(i + 1).name())
                   : QStringLiteral("QToolButton{font-size:20px;background:%1;border:1px solid %2;border-radius:12px;}")
                         .arg(Vexo::bg2.name(), Vexo::line.name());
        // A reload that leaves the mood as it was restyles nothing: a new sheet polishes the
        // button and lays the row out again.
        if (m_moods[i]->styleSheet() != css)
            m_moods[i]->setStyleSheet(css);
    }
}

void JournalEditor::refreshPhoto()
{
    m_photoButton->setText(m_photo.isEmpty() ? QStringLiteral("Add photo") : QStringLiteral("Change photo"));
    // The same photo again (a reload after a save of the text): its thumbnail is on show already.
    if (m_thumbOf == m_photo)
        return;
    // Noted before loading, so a picture that cannot load is not tried again on each refresh. Its
    // path still shows the remove button, while the thumbnail stays hidden.
    m_thumbOf = m_photo;
    const QPixmap thumb = m_photo.isEmpty() ? QPixmap() : roundedCrop(AppDb::resolveAsset(m_photo), {42, 42}, 8);
    m_thumb->setPixmap(thumb);
    m_thumb->setVisible(!thumb.isNull());
    m_clearPhoto->setVisible(!m_photo.isEmpty());
}

} // namespace vexo
