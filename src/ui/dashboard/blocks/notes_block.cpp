#include "ui/dashboard/blocks/notes_block.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/block_parts.h"
#include "ui/dashboard/blocks/click_list.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace dashkit;
using namespace dashblocks;

void NotesModel::setNotes(QList<Note> notes, const QString &query, const std::optional<QString> &folder)
{
    beginResetModel();
    m_notes = std::move(notes);
    m_rows.clear();
    const QString q = query.toLower();
    for (int i = 0; i < m_notes.size(); ++i) {
        const Note &n = m_notes[i];
        if (folder && n.folder != *folder)
            continue;
        if (!q.isEmpty() && !n.text.toLower().contains(q))
            continue;
        m_rows << i;
    }
    endResetModel();
}

QStringList NotesBlock::foldersOf(const QList<Note> &notes)
{
    QSet<QString> set;
    for (const auto &n : notes)
        if (!n.folder.isEmpty())
            set.insert(n.folder);
    QStringList out(set.begin(), set.end());
    std::sort(out.begin(), out.end()); // by character codes
    return out;
}

namespace {

constexpr int kNoteCardH = 118;

class NoteDelegate : public QStyledItemDelegate {
public:
    explicit NoteDelegate(NotesModel *m, QObject *parent) : QStyledItemDelegate(parent), m_model(m) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {300, kNoteCardH}; }

    static QPixmap thumb(const QString &path)
    {
        QPixmap pm;
        const QString key = QStringLiteral("dashthumb:") + path;
        if (QPixmapCache::find(key, &pm))
            return pm;
        QImageReader reader(path);
        const QSize sz = reader.size();
        if (sz.isValid() && sz.width() > 128)
            reader.setScaledSize(QSize(128, qMax(1, sz.height() * 128 / sz.width())));
        const QImage img = reader.read();
        if (img.isNull())
            return {};
        pm = QPixmap::fromImage(img.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        pm = pm.copy((pm.width() - 64) / 2, (pm.height() - 64) / 2, 64, 64);
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const Note &n = m_model->note(index.row());
        const QRectF card = QRectF(opt.rect).adjusted(0.5, 0.5, -4.5, -8.5);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hover = opt.state & QStyle::State_MouseOver;
        p->setBrush(n.pinned ? Vexo::panel2 : (hover ? withAlphaF(Vexo::panel2, 0.7) : Vexo::panel));
        p->setPen(QPen(n.pinned ? withAlphaF(Vexo::purple, 0.5) : withAlphaF(Vexo::line, 0.65), 1));
        p->drawRoundedRect(card, 12, 12);
        const QRect inner = card.toRect().adjusted(12, 9, -12, -9);
        // Pictures sit on the right: up to four that exist, then "+n" for the rest.
        int right = inner.right();
        if (!n.images.isEmpty()) {
            QList<QPixmap> shots;
            for (int i = 0; i < n.images.size() && i < 4; ++i) {
                const QString path = AppDb::resolveAsset(n.images[i]);
                if (QFileInfo::exists(path)) {
                    const QPixmap pm = thumb(path);
                    if (!pm.isNull())
                        shots << pm;
                }
            }
            const int extra = int(n.images.size()) - 4;
            if (extra > 0) {
                const QString more = QStringLiteral("+") + QString::number(extra);
                p->setFont(vFont(11, QFont::Bold));
                p->setPen(Vexo::muted);
                const int w = QFontMetrics(p->font()).horizontalAdvance(more) + 6;
                p->drawText(QRect(right - w, inner.top(), w, 64), Qt::AlignCenter, more);
                right -= w + 4;
            }
            for (int i = int(shots.size()) - 1; i >= 0; --i) {
                const QRect tr(right - 64, inner.top(), 64, 64);
                QPainterPath clip;
                clip.addRoundedRect(tr, 8, 8);
                p->save();
                p->setClipPath(clip);
                p->drawPixmap(tr, shots[i]);
                p->restore();
                right -= 70;
            }
        }
        int x = inner.left();
        const int rowH = 18;
        if (!n.folder.isEmpty()) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(x, inner.top(), 14, rowH), Qt::AlignCenter, glyphText(QStringLiteral("folder_rounded")));
            x += 17;
            p->setFont(vFont(11, QFont::DemiBold));
            const int fw = QFontMetrics(p->font()).horizontalAdvance(n.folder);
            p->drawText(QRect(x, inner.top(), fw, rowH), Qt::AlignVCenter, n.folder);
            x += fw + 8;
        }
        int titleRight = right - 4;
        if (n.pinned) {
            p->setPen(Vexo::lilac);
            p->setFont(iconFont(13));
            p->drawText(QRect(titleRight - 14, inner.top(), 14, rowH), Qt::AlignCenter,
                        glyphText(QStringLiteral("push_pin")));
            titleRight -= 18;
        }
        QFont tf = vFont(13, QFont::Bold);
        p->setFont(tf);
        p->setPen(Vexo::text);
        const QRect titleRect(x, inner.top(), qMax(0, titleRight - x), rowH);
        p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(tf).elidedText(n.title(), Qt::ElideRight, titleRect.width()));
        const QString body = n.body();
        const QRect bodyRect(inner.left(), inner.top() + rowH + 3, qMax(0, right - 4 - inner.left()),
                             inner.height() - rowH - 20);
        if (!body.isEmpty()) {
            p->setFont(vFont(11.5));
            p->setPen(Vexo::muted);
            QString shown = body.left(600);
            shown.replace(QLatin1Char('\n'), QStringLiteral("  "));
            const QFontMetrics fm(p->font());
            // Up to four lines, the last cut with an ellipsis.
            QStringList lines;
            QString rest = shown;
            const int maxLines = qMax(1, bodyRect.height() / fm.lineSpacing());
            while (!rest.isEmpty() && lines.size() < maxLines) {
                int fit = rest.size();
                while (fit > 1 && fm.horizontalAdvance(rest.left(fit)) > bodyRect.width())
                    fit = fit * 3 / 4;
                while (fit < rest.size() && fm.horizontalAdvance(rest.left(fit + 1)) <= bodyRect.width())
                    ++fit;
                int cut = fit;
                if (fit < rest.size()) {
                    const int sp = rest.left(fit).lastIndexOf(QLatin1Char(' '));
                    if (sp > fit / 2)
                        cut = sp + 1;
                }
                lines << rest.left(cut);
                rest = rest.mid(cut);
            }
            if (!rest.isEmpty() && !lines.isEmpty())
                lines.last() = fm.elidedText(lines.last() + rest.left(40), Qt::ElideRight, bodyRect.width());
            for (int i = 0; i < lines.size(); ++i)
                p->drawText(
                    QRect(bodyRect.left(), bodyRect.top() + i * fm.lineSpacing(), bodyRect.width(), fm.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
        p->setFont(vFont(10.5));
        p->setPen(Vexo::faint);
        p->drawText(QRect(inner.left(), inner.bottom() - 14, inner.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
                    n.updatedAt.toString(QStringLiteral("d MMM · HH:mm")));
        p->restore();
    }

private:
    NotesModel *m_model;
};

} // namespace

NotesBlock::NotesBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("noteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search notes"));
    m_search->setFixedHeight(34);
    m_search->addAction(glyphIcon(QStringLiteral("search"), VColor::faint), QLineEdit::LeadingPosition);
    row->addWidget(m_search, 1);
    m_folderBox = new QComboBox;
    m_folderBox->setFont(vFont(12));
    m_folderBox->hide();
    row->addWidget(m_folderBox);
    auto *add = vIconButton(QStringLiteral("add"), 18, QStringLiteral("New note"), VColor::purpleHi);
    connect(add, &QToolButton::clicked, this, [this] { dashlinks::editNote(this); });
    row->addWidget(add);
    col->addLayout(row);

    m_model = new NotesModel(this);
    auto *list = new ClickList(this);
    list->setModel(m_model);
    list->setItemDelegate(new NoteDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &) { dashlinks::viewNote(this, m_model->note(i.row())); };
    m_list = list;
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_list);
    m_emptyHost = new QWidget;
    blockColumn(m_emptyHost, 0);
    m_stack->addWidget(m_emptyHost);
    col->addWidget(stackHost, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        refilter();
    });
    connect(m_folderBox, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_folderBox->itemData(i);
        m_folder = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
        refilter();
    });
}

void NotesBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    const QStringList folders = foldersOf(s->notes);
    m_folderBox->clear();
    m_folderBox->addItem(QStringLiteral("All folders"), QVariant());
    for (const auto &f : folders)
        m_folderBox->addItem(f, f);
    m_folderBox->setVisible(!folders.isEmpty());
    const int at = m_folder ? m_folderBox->findData(*m_folder) : 0;
    m_folderBox->setCurrentIndex(qMax(0, at));
    refilter();
}

void NotesBlock::refilter()
{
    if (!m_s)
        return;
    m_model->setNotes(m_s->notes, m_query, m_folder);
    if (m_model->rowCount() > 0) {
        m_stack->setCurrentIndex(0);
        return;
    }
    auto *col = static_cast<QVBoxLayout *>(m_emptyHost->layout());
    clearLayout(col);
    if (m_s->notes.isEmpty())
        col->addWidget(new VEmptyState(QStringLiteral("Nothing written down yet."),
                                       QStringLiteral("sticky_note_2_outlined"), QStringLiteral("Write a note"),
                                       [this] { dashlinks::editNote(this); }));
    else
        col->addWidget(new VEmptyState(QStringLiteral("No notes match that."), QStringLiteral("search_off_rounded")));
    m_stack->setCurrentIndex(1);
}

} // namespace vexo
