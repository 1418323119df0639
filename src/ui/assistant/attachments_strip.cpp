/*
 * Shows the documents picked for the next question as a flow of chips. setChips() compares the
 * wanted chips with those on screen and then does nothing, takes one chip out, or calls rebuild().
 * The comparison rests on m_shown, the keys of the document chips, which must stay index for index
 * in step with m_chips. A click on a chip's button just emits removeRequested() with its place;
 * the chip goes when the owner calls setChips() with the shorter list.
 */
#include "ui/assistant/attachments_strip.h"

#include "ui/assistant/assistant_text.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

const QColor kOrange(0xFF, 0x9F, 0x43);

QFrame *chip(QWidget *lead, const QString &text, const QColor &fill)
{
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("attachmentChip"));
    // The selector names the frame, so border and fill do not cascade to the label inside, which
    // as a QLabel is a QFrame too.
    f->setStyleSheet(
        QStringLiteral("QFrame#attachmentChip { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(cssColor(fill), cssColor(Vexo::line)));
    auto *row = new QHBoxLayout(f);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(6);
    row->addWidget(lead);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("chipLabel"));
    label->setFont(vFont(12));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(Vexo::text)));
    // Cut in the middle at 320 pixels, so the start and the end of a long name stay readable. The
    // uncut text is kept in the tooltip and in the property that labels() reads.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, 320));
    label->setToolTip(text);
    label->setProperty("fullText", text);
    row->addWidget(label);
    return f;
}

} // namespace

AttachmentsStrip::AttachmentsStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("attachments")); // lint: not a table (object name)
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 8);
    m_flow = new FlowLayout(6, 6);
    col->addLayout(m_flow);
    hide();
}

namespace {
// What a document's chip shows; two chips that show the same are the same chip.
QString chipKey(const DocExtract &e)
{
    // The path keeps two files with the same label apart; the sign separates a read document from
    // a failed one, since they are drawn differently.
    return e.path + QLatin1Char('\n') + attachmentLabel(e) + QLatin1Char(e.ok() ? '+' : '-');
}
} // namespace

void AttachmentsStrip::setChips(const QList<DocExtract> &attached, bool reading)
{
    // An emptied list goes through rebuild(), which hides the strip, and so does a change while
    // reading, as the "Reading…" chip stands in the layout but not in m_chips.
    QStringList keys;
    for (const DocExtract &e : attached)
        keys << chipKey(e);
    // One document fewer and nothing else changed: only its chip goes.
    if (!reading && !m_reading && !keys.isEmpty() && keys.size() + 1 == m_shown.size()) {
        // Finds the first place where the lists differ. With a, b, c shown and a, c wanted, gone
        // stops at 1 and the rest on both sides is c, so chip 1 goes. If the last chip is the
        // missing one, both rests are empty and match.
        qsizetype gone = 0;
        while (gone < keys.size() && keys[gone] == m_shown[gone])
            ++gone;
        if (keys.mid(gone) == m_shown.mid(gone + 1)) {
            QWidget *chip = m_chips.takeAt(gone);
            m_shown.removeAt(gone);
            // Deleting the layout item does not delete its widget, which is disposed of separately
            // below.
            delete m_flow->takeAt(m_flow->indexOf(chip));
            chip->hide();
            chip->deleteLater(); // its button may be the one being clicked
            return;
        }
    }
    if (keys == m_shown && reading == m_reading)
        return;
    rebuild(attached, reading);
    m_shown = keys;
    m_reading = reading;
}

void AttachmentsStrip::rebuild(const QList<DocExtract> &attached, bool reading)
{
    // The chips are deleted later, not at once, because the rebuild may be the answer to a click
    // on one of their buttons.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_chips.clear();
    if (attached.isEmpty() && !reading) {
        setVisible(false);
        return;
    }
    if (reading) {
        auto *spin = new Spinner(14);
        m_flow->addWidget(chip(spin, QStringLiteral("Reading\u2026"), Vexo::panel));
    }
    for (const DocExtract &e : attached) {
        const bool ok = e.ok();
        auto *icon = new VIcon(ok ? QStringLiteral("description") : QStringLiteral("error_outline"), 16,
                               ok ? Vexo::purpleHi : kOrange);
        if (ok)
            icon->setColor(VColor::purpleHi);
        QFrame *c = chip(icon, attachmentLabel(e), ok ? Vexo::panel : withAlphaF(kOrange, 0.12));
        auto *remove = vIconButton(QStringLiteral("close"), 14, QStringLiteral("Remove"), VColor::muted);
        remove->setObjectName(QStringLiteral("removeAttachment"));
        // The chip's place when clicked: chips before it may have gone meanwhile.
        connect(remove, &QToolButton::clicked, this, [this, c] {
            // A chip already taken out of m_chips is not found, so a late click on it emits
            // nothing.
            if (const qsizetype i = m_chips.indexOf(c); i >= 0)
                emit removeRequested(int(i));
        });
        c->layout()->addWidget(remove);
        m_flow->addWidget(c);
        m_chips << c;
    }
    setVisible(true);
    updateGeometry();
}

QStringList AttachmentsStrip::labels() const
{
    // Goes through the layout instead of m_chips, so the "Reading…" chip is included.
    QStringList out;
    for (int i = 0; i < m_flow->count(); ++i) {
        if (QWidget *w = m_flow->itemAt(i)->widget()) {
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("chipLabel")))
                out << l->property("fullText").toString();
        }
    }
    return out;
}

} // namespace vexo
