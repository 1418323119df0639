/*
 * Shows a presentation's texts as a scrolling column of plain fields and writes the edited ones
 * back to the same path. The view keeps three lists indexed alike by slide and run: the fields,
 * the text each showed at first, and the text last saved. Saving compares the fields with the
 * first texts to choose which runs to replace, while the unsaved check compares them with the last
 * saved ones. Opening decodes on a worker, builds the view and then waits for the shell; saving
 * works on copies, so the view may close while the worker is still writing.
 */
#include "ui/office/slide_editor.h"

#include "office/worker_task.h"
#include "office/zip_archive.h"
#include "ui/kit/theme.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/typed_text.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace vexo {

namespace {

// A compact field that grows with its text instead of scrolling inside the page.
class RunField : public QTextEdit {
public:
    explicit RunField(const QString &text)
    {
        setObjectName(QStringLiteral("slideRunField"));
        setAcceptRichText(false);
        setPlainText(text);
        setFont(vFont(13));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(6);
        // Typing and wrapping change the layout's size, and the height follows from this signal.
        // The text above was loaded before the connection existed, hence the direct call to fit()
        // as well.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fit(); });
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QTextEdit::resizeEvent(e);
        // A new width wraps the lines differently, so the height is worked out again after the
        // base class has handled the resize.
        fit();
    }

private:
    // The height is rounded up so that a fraction of a pixel cannot cut the last line. A document
    // 31.2 high with a frame of 1 gives 32 + 2 + 2 = 36.
    void fit()
    {
        // The document is laid out at the field's width, so its height counts wrapped lines.
        const int h = int(std::ceil(document()->size().height())) + 2 * frameWidth() + 2;
        // Setting the height causes another resizeEvent, which calls fit() again; leaving an equal
        // height alone ends that loop.
        if (height() != h)
            setFixedHeight(h);
    }
};

// Path and deck come by value, so the coroutine owns them and needs nothing from the view while it
// waits.
QCoro::Task<> writeDeck(QString path, PptxDeck deck)
{
    auto job = onWorker([path, deck] {
        const QByteArray bytes = deck.encode();
        // The check comes before the file is touched: an exception here leaves the file on disk as
        // it was.
        deck.checkSaved(bytes);
        saveFileBytes(path, bytes);
    });
    co_await std::move(job);
}

} // namespace

SlideEditorView::SlideEditorView(PptxDeck deck, QString path, QWidget *parent)
    : QScrollArea(parent), m_deck(std::move(deck)), m_path(std::move(path))
{
    setObjectName(QStringLiteral("slideEditor"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("slideEditorContent"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(18, 14, 18, 24);
    col->setSpacing(0);
    QList<QLabel *> headers;
    QList<QFrame *> cards;
    QList<QLabel *> empties;
    // Reads m_deck, as the `deck` parameter has been moved from by now.
    for (int s = 0; s < m_deck.slideCount(); ++s) {
        auto *head = new QLabel(QStringLiteral("SLIDE %1").arg(s + 1));
        head->setObjectName(QStringLiteral("slideHeader"));
        QFont f = vFont(11, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
        head->setFont(f);
        if (s > 0)
            col->addSpacing(16);
        col->addWidget(head);
        col->addSpacing(6);
        headers << head;
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("slideCard"));
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(8);
        cards << card;
        QList<QTextEdit *> fields;
        const QStringList texts = m_deck.texts(s);
        if (texts.isEmpty()) {
            auto *none = new QLabel(QStringLiteral("No editable text on this slide."));
            none->setObjectName(QStringLiteral("slideEmpty"));
            none->setFont(vFont(12));
            inner->addWidget(none);
            empties << none;
        }
        QStringList shown;
        for (const QString &t : texts) {
            auto *field = new RunField(t);
            inner->addWidget(field);
            fields << field;
            // The first text is read back from the field, not taken from `t`, because the document
            // may hold line ends differently. Comparing with `t` could make an untouched run look
            // edited.
            shown << typedText(field->document());
        }
        // A slide without texts adds empty lists too, so that index s means the same slide in all
        // three lists and in the deck.
        m_fields << fields;
        m_shown << shown;
        m_saved << shown;
        col->addWidget(card);
    }
    col->addStretch(1);
    setWidget(content);
    onTheme(this, [this, content, headers, cards, empties] {
        setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: none; }").arg(cssColor(Vexo::bg)));
        content->setStyleSheet(
            QStringLiteral("QWidget#slideEditorContent { background: %1; }").arg(cssColor(Vexo::bg)));
        for (QLabel *h : headers)
            h->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint)));
        for (QLabel *e : empties)
            e->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint)));
        // The card is selected by its name because QLabel and QTextEdit are QFrames as well, and a
        // bare QFrame rule would style them too.
        for (QFrame *c : cards)
            c->setStyleSheet(
                QStringLiteral("QFrame#slideCard { background: %1; border: 1px solid %2; border-radius: 10px; }"
                               "QTextEdit { background: %3; color: %4; border: 1px solid %2; "
                               "border-radius: 6px; }")
                    .arg(cssColor(Vexo::panel), cssColor(Vexo::line), cssColor(Vexo::bg2), cssColor(Vexo::text)));
    });
}

PptxDeck SlideEditorView::editedDeck() const
{
    // Saving does not change m_deck, so each save applies all edits since opening afresh. A run
    // changed from "A" to "B", saved, then typed back to "A" matches m_shown again and gets its
    // original text.
    PptxDeck deck = m_deck;
    for (int s = 0; s < m_fields.size(); ++s) {
        for (int i = 0; i < m_fields[s].size(); ++i) {
            const QString typed = typedText(m_fields[s][i]->document());
            if (typed != m_shown[s][i])
                deck.setText(s, i, typed);
        }
    }
    return deck;
}

QList<QStringList> SlideEditorView::typedTexts() const
{
    QList<QStringList> out;
    for (const QList<QTextEdit *> &slide : m_fields) {
        QStringList texts;
        for (const QTextEdit *field : slide)
            texts << typedText(field->document());
        out << texts;
    }
    return out;
}

// Compares contents, so typing something and taking it back counts as no change.
bool SlideEditorView::hasUnsavedChanges() const { return typedTexts() != m_saved; }

QCoro::Task<> SlideEditorView::save()
{
    // Taken before the wait: what is typed during the write is not in the file and must still
    // count as unsaved.
    const QList<QStringList> saving = typedTexts();
    QPointer<SlideEditorView> self(this);
    auto write = writeDeck(m_path, editedDeck());
    co_await std::move(write);
    // The view may be gone after the wait. A failed write throws at the await, so m_saved then
    // keeps its old texts.
    if (self)
        m_saved = saving;
}

QCoro::Task<> openSlides(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    // The optional gives the worker a place to build the deck in, and the shared pointer keeps
    // that place alive for both sides.
    auto deck = std::make_shared<std::optional<PptxDeck>>();
    auto read = onWorker([path, deck] { deck->emplace(PptxDeck::decode(readFileBytes(path))); });
    co_await std::move(read);
    if (!officeViewShown(ctx))
        co_return;
    // The deck is present here, since a failed read or decode would have thrown at the await
    // above.
    auto *view = new SlideEditorView(std::move(**deck), path);
    auto shown = showViewInShell(ctx, view, slidesShellStyle(), officeFileName(path));
    co_await std::move(shown);
}

} // namespace vexo
