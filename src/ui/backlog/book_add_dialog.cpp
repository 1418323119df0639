/*
 * Finds a book through an Open Library search, or takes the typed text as a manual entry. search()
 * fills m_hits and m_list in step, so a list row is also an index into m_hits. Each cover then
 * loads in its own coroutine and replaces the placeholder icon, with m_listGen tying it to the
 * list it was requested for. runBookAddDialog() opens the dialog and returns what pick() or
 * addManually() left in the result.
 */
#include "ui/backlog/book_add_dialog.h"

#include "services/error_log.h"
#include "services/http_fetch.h"
#include "ui/kit/icons.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/role_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace vexo {

namespace {
constexpr int kThumbW = 32;
constexpr int kThumbH = 46;

QPixmap bookGlyph()
{
    QPixmap pm(kThumbW, kThumbH);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(iconFont(24));
    p.setPen(Vexo::faint);
    p.drawText(pm.rect(), Qt::AlignCenter, glyphText(QStringLiteral("menu_book")));
    return pm;
}

// The picture cropped to the thumbnail with rounded corners.
QPixmap thumbOf(const QImage &img)
{
    QPixmap pm(kThumbW, kThumbH);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pm.rect()), 4, 4);
    p.setClipPath(clip);
    // The larger ratio makes the picture cover the whole thumbnail. A 180 x 270 cover gives 32/180
    // = 0.178 and 46/270 = 0.170; scaled by 0.178 it is 32 x 48, and centring cuts one pixel off
    // the top and bottom. The image must not be null, or this divides by zero.
    const double s = qMax(double(kThumbW) / img.width(), double(kThumbH) / img.height());
    QRectF target(0, 0, img.width() * s, img.height() * s);
    target.moveCenter(QRectF(pm.rect()).center());
    p.drawImage(target, img);
    return pm;
}

QNetworkAccessManager &thumbNetwork()
{
    // Lives as long as the application: a thumbnail may still be arriving when its dialog has closed.
    static auto *nam = newAppNetwork();
    return *nam;
}

// Joins only the parts that are known: no authors, year 1965 and 412 pages give "1965 · 412 p.".
QString subtitleOf(const BookHit &h)
{
    QStringList parts;
    if (!h.authors.isEmpty())
        parts << h.authors;
    if (h.firstPublishYear)
        parts << QString::number(*h.firstPublishYear);
    if (h.pagesMedian > 0)
        parts << QStringLiteral("%1 p.").arg(h.pagesMedian);
    return parts.join(QStringLiteral(" \u00B7 "));
}
} // namespace

BookAddDialog::BookAddDialog(QWidget *parent) : VexoModal(parent)
{
    setObjectName(QStringLiteral("bookAddDialog"));
    setCardWidth(528);
    auto *col = new QVBoxLayout(card());
    col->setContentsMargins(24, 22, 24, 16);
    col->setSpacing(10);
    col->addWidget(vLabel(QStringLiteral("Add book"), TextRole::titleLarge));

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *fieldCol = new QVBoxLayout;
    fieldCol->setSpacing(3);
    auto *label = vLabel(QStringLiteral("Title or author"), TextRole::faint);
    label->setFont(vFont(11));
    fieldCol->addWidget(label);
    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("bookQuery"));
    m_query->setPlaceholderText(QStringLiteral("Search Open Library\u2026"));
    fieldCol->addWidget(m_query);
    row->addLayout(fieldCol, 1);
    m_searchBtn = new QPushButton(QStringLiteral("Search"));
    m_searchBtn->setObjectName(QStringLiteral("bookSearch"));
    m_searchBtn->setMinimumWidth(84);
    // A child of the button but in no layout, so refresh() centres it by hand.
    m_spin = new Spinner(14, m_searchBtn);
    m_spin->hide();
    row->addWidget(m_searchBtn, 0, Qt::AlignBottom);
    col->addLayout(row);

    m_stack = new QStackedWidget;
    m_stack->setFixedHeight(420 - 130);
    m_message = vLabel(QStringLiteral("Search, or add manually below."), TextRole::faint);
    m_message->setObjectName(QStringLiteral("bookAddMessage"));
    m_message->setFont(vFont(12));
    m_message->setAlignment(Qt::AlignCenter);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("bookHits"));
    m_list->setIconSize(QSize(kThumbW, kThumbH));
    // Holds because search() gives every item the same height, 46 + 10 = 56 pixels.
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } "
                                         "QListWidget::item { padding: 4px; border-radius: 8px; }"));
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_list);
    col->addSpacing(0);
    col->addWidget(m_stack, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *manual = new QPushButton(QStringLiteral("Add manually"));
    manual->setObjectName(QStringLiteral("bookAddManually"));
    setButtonKind(manual, ButtonKind::outlined);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("bookAddClose"));
    setButtonKind(close, ButtonKind::text);
    buttons->addWidget(manual);
    buttons->addWidget(close);
    col->addLayout(buttons);
    // Buttons in a QDialog are auto-default, so Enter in the search field would also press one of
    // them. This has to run after the last button is added.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    connect(m_query, &QLineEdit::returnPressed, this, [this] { runLogged(search()); });
    connect(m_searchBtn, &QPushButton::clicked, this, [this] { runLogged(search()); });
    connect(manual, &QPushButton::clicked, this, &BookAddDialog::addManually);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    m_query->setFocus();
    refresh();
}

// Old hits stay visible during a repeated search; the "Searching" text appears only while there
// are none.
void BookAddDialog::refresh()
{
    m_searchBtn->setEnabled(!m_busy);
    m_searchBtn->setText(m_busy ? QString() : QStringLiteral("Search"));
    m_spin->setVisible(m_busy);
    m_spin->move((m_searchBtn->width() - m_spin->width()) / 2, (m_searchBtn->height() - m_spin->height()) / 2);
    if (m_hits.isEmpty()) {
        m_message->setText(m_busy ? QStringLiteral("Searching\u2026")
                                  : QStringLiteral("Search, or add manually below."));
        m_stack->setCurrentWidget(m_message);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

// Enter still starts a search while the button is disabled, so two can overlap.
QCoro::Task<> BookAddDialog::search()
{
    const QString query = m_query->text().trimmed();
    if (query.isEmpty())
        co_return;
    QPointer<BookAddDialog> self(this);
    m_busy = true;
    refresh();
    auto ask = BookArt::search(query);
    QList<BookHit> hits = co_await std::move(ask);
    if (!self)
        co_return;
    // The search that finishes last decides what is shown.
    m_hits = std::move(hits);
    m_busy = false;
    // Raised before the rows are replaced, so covers still on their way for the old list no longer
    // match.
    const quint64 gen = ++m_listGen;
    m_list->clear();
    for (int i = 0; i < m_hits.size(); ++i) {
        const BookHit &h = m_hits[i];
        auto *item = new QListWidgetItem(QIcon(bookGlyph()), h.title);
        const QString sub = subtitleOf(h);
        item->setText(sub.isEmpty() ? h.title : h.title + QLatin1Char('\n') + sub);
        item->setToolTip(h.title);
        item->setSizeHint(QSize(0, kThumbH + 10));
        m_list->addItem(item);
        // Not awaited here: the rows appear at once and the covers follow in whatever order they
        // arrive. Without a cover id the book glyph stays.
        if (h.coverId >= 1)
            runLogged(loadThumb(i, h.coverId, gen));
    }
    refresh();
}

QCoro::Task<> BookAddDialog::loadThumb(int row, qint64 coverId, quint64 generation)
{
    QPointer<BookAddDialog> self(this);
    auto address = BookArt::coverUrl(coverId, QLatin1Char('M'));
    const QUrl url = co_await std::move(address);
    if (!self)
        co_return;
    QNetworkRequest req(url);
    req.setTransferTimeout(BookArt::kDownloadTimeoutMs);
    // Released with deleteLater() because the coroutine may be resumed from the reply's own
    // finished signal, where deleting it directly would be unsafe.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(thumbNetwork().get(req),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    // A reply that is already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    // Without the generation check, a cover requested for row 3 of the first search would land on
    // a different book in row 3 of the second.
    if (!self || generation != m_listGen)
        co_return;
    const QImage img = QImage::fromData(reply->readAll());
    if (img.isNull())
        co_return; // the book glyph stays
    if (QListWidgetItem *item = m_list->item(row))
        item->setIcon(QIcon(thumbOf(img)));
}

void BookAddDialog::pick(int row)
{
    if (row < 0 || row >= m_hits.size())
        return;
    m_result.hit = m_hits[row];
    accept();
}

void BookAddDialog::addManually()
{
    // Passes on the trimmed text, even when it is empty.
    m_result.manual = m_query->text().trimmed();
    accept();
}

QCoro::Task<BookAddResult> runBookAddDialog(QWidget *parent)
{
    auto *dlg = new BookAddDialog(parent);
    BookAddResult out;
    // The result is copied when the dialog is accepted, so dlg is not touched after the wait.
    // Capturing out by reference works because it lives in this coroutine until the modal ends.
    // Closing the dialog returns an untouched result.
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &out] { out = dlg->result(); });
    auto modal = runModal(dlg);
    co_await std::move(modal);
    co_return out;
}

} // namespace vexo
