/*
 * Builds the form for one item and turns what was typed into a database write. The constructor
 * copies the given item into the fields and m_owned, and save() later writes the fields over a
 * copy of m_item, so values without a field are carried along unchanged. The status chips have two
 * inputs, m_owned and the sold-for text, which meet in setOwned(). save() and remove() leave their
 * result in m_saved or m_deleted, and runInventoryEditor() reads the deleted item when the dialog
 * finishes, so that its caller can bring it back with restoreInventoryItem().
 */
#include "ui/inventory/inventory_editor.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "services/error_log.h"
#include "services/importers.h"
#include "ui/editors/attachments_panel.h"
#include "ui/inventory/inventory_data.h"
#include "ui/inventory/inventory_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/picker_owner.h"
#include "ui/kit/theme.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/role_label.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr int kContentWidth = 500;

// The photo, cropped to cover a 150 px square with 10 px corners, or a picture glyph.
class PhotoPreview : public QWidget {
public:
    explicit PhotoPreview(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(150, 150); }
    void setPath(const QString &path)
    {
        // The pixmap is looked up here and not while painting; update() only queues the repaint
        // that shows it, or the glyph if it is null.
        m_pixmap = inventoryPhoto(path);
        update();
    }
    bool showsPhoto() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(clip);
        // A null pixmap is 0 x 0, so this case has to leave before the ratios below divide by that
        // size.
        if (m_pixmap.isNull()) {
            p.fillRect(rect(), Vexo::bg2);
            p.setFont(iconFont(34));
            p.setPen(Vexo::faint);
            p.drawText(rect(), Qt::AlignCenter, glyphText(QStringLiteral("image")));
            return;
        }
        const QSizeF src = m_pixmap.size();
        // The larger ratio covers the square on both sides. A 600 x 300 photo gives 0.25 and 0.5,
        // so 0.5 is taken; the part seen is 150 / 0.5 = 300 source pixels each way, cut from x =
        // (600 - 300) / 2 = 150 and y = 0, which is the middle of the photo.
        const double scale = qMax(width() / src.width(), height() / src.height());
        const QSizeF seen(width() / scale, height() / scale);
        p.drawPixmap(
            QRectF(rect()), m_pixmap,
            QRectF((src.width() - seen.width()) / 2, (src.height() - seen.height()) / 2, seen.width(), seen.height()));
    }

private:
    QPixmap m_pixmap;
};

QLineEdit *lineField(const QString &text, const QString &hint)
{
    auto *e = new QLineEdit(text);
    e->setPlaceholderText(hint);
    e->setFont(vFont(13));
    return e;
}

} // namespace

// The picker is a static handed out by reference: assigning to the result replaces it for every
// editor from then on, until it is assigned again.
std::function<QString(QWidget *)> &InventoryEditor::photoPicker()
{
    static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
        return pickFor(parent, [&](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QStringLiteral("Choose photo"), QString(),
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        });
    };
    return picker;
}

// The base class is initialised before m_item, so the title is read from item before item is moved
// from. Swapping the two sources would read an emptied name.
InventoryEditor::InventoryEditor(std::optional<InventoryItem> item, QWidget *parent)
    : EditorFrame(parent, item ? item->name : QStringLiteral("Add item"), kContentWidth + 44), m_item(std::move(item))
{
    setObjectName(QStringLiteral("inventoryEditor"));
    // For a new item the fields start from a default InventoryItem, so the code below needs no
    // second path for adding.
    const InventoryItem start = m_item.value_or(InventoryItem());
    m_photo = start.imagePath;
    // The stored choice: a sold item is not owned(), yet it was owned (or wished for) before it
    // was sold, and saving it unchanged must store that again.
    m_owned = m_item ? start.ownedFlag.value_or(start.boughtFor > 0) : false;

    // The rows keep their own spacing.
    QVBoxLayout *body = content();
    body->setSpacing(0);

    // m_fields is indexed by the value of Field. A new enumerator needs a larger array in the
    // header and a line here, since the layout code and save() use the pointers without a check.
    m_fields[int(Field::name)] = lineField(start.name, QString());
    m_fields[int(Field::name)]->setObjectName(QStringLiteral("invName"));
    m_fields[int(Field::category)] = lineField(start.category, QStringLiteral("LP / Watches\u2026"));
    m_fields[int(Field::price)] = lineField(amountFieldText(start.price), QStringLiteral("29.00"));
    m_fields[int(Field::boughtFor)] = lineField(amountFieldText(start.boughtFor), QStringLiteral("25.00"));
    m_fields[int(Field::soldFor)] = lineField(amountFieldText(start.soldFor), QStringLiteral("40.00"));
    m_fields[int(Field::buyUrl)] = lineField(start.buyUrl, QString());

    // 1. photo, name, category and the photo button
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *preview = new PhotoPreview;
        preview->setObjectName(QStringLiteral("photoPreview"));
        m_preview = preview;
        row->addWidget(preview, 0, Qt::AlignTop);
        auto *right = new QVBoxLayout;
        right->setSpacing(10);
        right->addWidget(labelled(QStringLiteral("Name"), m_fields[int(Field::name)]));
        auto *catRow = new QHBoxLayout;
        catRow->setSpacing(8);
        catRow->addWidget(labelled(QStringLiteral("Category"), m_fields[int(Field::category)]), 1);
        m_photoButton = new QPushButton(QStringLiteral("Photo"));
        setButtonKind(m_photoButton, ButtonKind::outlined);
        // In a dialog a push button is auto-default unless told otherwise, and Enter in a line
        // edit could then press this one and open the file picker.
        m_photoButton->setAutoDefault(false);
        m_photoButton->setCursor(Qt::PointingHandCursor);
        m_photoButton->setObjectName(QStringLiteral("photoButton"));
        m_photoButton->setIcon(glyphIcon(QStringLiteral("add_photo_alternate"), VColor::purpleHi));
        m_photoButton->setIconSize(QSize(15, 15));
        connect(m_photoButton, &QPushButton::clicked, this, &InventoryEditor::choosePhoto);
        catRow->addWidget(m_photoButton, 0, Qt::AlignBottom);
        right->addLayout(catRow);
        right->addStretch(1);
        row->addLayout(right, 1);
        body->addLayout(row);
    }
    // 2. status
    body->addSpacing(6);
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *label = vLabel(QStringLiteral("Status:"), TextRole::muted);
        label->setFont(vFont(12.5));
        row->addWidget(label);
        row->addSpacing(10);
        m_ownedChip = vChoiceChip(QStringLiteral("Owned"), QString(), Vexo::ok);
        m_ownedChip->setObjectName(QStringLiteral("ownedChip"));
        m_ownedChip->setFont(vFont(12));
        m_wishChip = vChoiceChip(QStringLiteral("Wishlist"), QString(), Vexo::purpleHi);
        m_wishChip->setObjectName(QStringLiteral("wishlistChip"));
        m_wishChip->setFont(vFont(12));
        // Shown while a sale is entered: a sold item reopens as sold.
        m_soldChip = vChoiceChip(QStringLiteral("Sold"), QString(), Vexo::warn);
        m_soldChip->setObjectName(QStringLiteral("soldChip"));
        m_soldChip->setFont(vFont(12));
        onTheme(this, [this] {
            // VFilterChip fills at 60 % of the given colour: these give 40 % of ok and of purple.
            m_ownedChip->setColors(Vexo::ok, withAlphaF(Vexo::ok, 0.4 / 0.6));
            // 0.4 / 0.6 is about 0.667, and 60 % of that is the 0.4 wanted.
            m_wishChip->setColors(Vexo::purpleHi, withAlphaF(Vexo::purple, 0.4 / 0.6));
            m_soldChip->setColors(Vexo::warn, withAlphaF(Vexo::warn, 0.4 / 0.6));
        });
        connect(m_ownedChip, &QAbstractButton::clicked, this, [this] { chooseStatus(true); });
        connect(m_wishChip, &QAbstractButton::clicked, this, [this] { chooseStatus(false); });
        // The chip is visible only while the field holds an amount above 0, so a click on it does
        // not make a sale; it leads to the field that decides it.
        connect(m_soldChip, &QAbstractButton::clicked, this, [this] {
            m_fields[int(Field::soldFor)]->setFocus(); // the sale is its amount
        });
        row->addWidget(m_ownedChip);
        row->addSpacing(8);
        row->addWidget(m_wishChip);
        row->addSpacing(8);
        row->addWidget(m_soldChip);
        row->addStretch(1);
        body->addLayout(row);
    }
    // Draws the chips for the first time. setOwned() reads the sold-for field and touches all
    // three chips, so they must exist by now.
    setOwned(m_owned);
    // textChanged also reports changes made by code, such as the clear() in chooseStatus();
    // textEdited would miss those. m_owned is passed back unchanged, so typing an amount moves the
    // chips but not the stored choice.
    connect(m_fields[int(Field::soldFor)], &QLineEdit::textChanged, this, [this] { setOwned(m_owned); });
    // 3. the three amounts
    body->addSpacing(10);
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(labelled(Money::label(QStringLiteral("Price (asking/current)")), m_fields[int(Field::price)]), 1,
                       Qt::AlignBottom);
        row->addWidget(labelled(Money::label(QStringLiteral("Bought for")), m_fields[int(Field::boughtFor)]), 1,
                       Qt::AlignBottom);
        row->addWidget(
            labelled(Money::label(QStringLiteral("Sold for (empty = not sold)")), m_fields[int(Field::soldFor)]), 1,
            Qt::AlignBottom);
        body->addLayout(row);
    }
    body->addSpacing(10);
    // 4. the sold line, from the stored values
    if (m_item && m_item->soldFor > 0) {
        // Worked out once from m_item, so the line does not follow the amounts as they are edited.
        const SoldLine line = soldLine(*m_item);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new VIcon(QStringLiteral("sell"), 14, VColor::warn));
        m_soldLine = vLabel(line.text, TextRole::body);
        m_soldLine->setObjectName(QStringLiteral("soldLine"));
        m_soldLine->setFont(vFont(12));
        m_soldLine->setProperty("tone", int(line.tone));
        const VColor tone = line.tone == SoldLine::ok    ? VColor::ok
                            : line.tone == SoldLine::err ? VColor::err
                                                         : VColor::warn;
        onTheme(m_soldLine, [l = m_soldLine, tone] {
            l->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::color(tone))));
        });
        row->addWidget(m_soldLine, 1);
        body->addLayout(row);
        body->addSpacing(10);
    }
    // 5. where to buy, 6. notes
    body->addWidget(labelled(QStringLiteral("Where to buy (URL)"), m_fields[int(Field::buyUrl)]));
    body->addSpacing(10);
    m_notes = new QPlainTextEdit(start.notes);
    m_notes->setObjectName(QStringLiteral("invNotes"));
    m_notes->setFont(vFont(13));
    m_notes->setFixedHeight(72);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    body->addWidget(labelled(QStringLiteral("Notes"), m_notes));
    body->addSpacing(10);
    // 7. attached files
    if (m_item && m_item->id) {
        body->addSpacing(6);
        body->addSpacing(8);
        body->addWidget(vDivider());
        body->addSpacing(9);
        // Files are tied to the item's id, so an item that has none yet gets no panel and m_files
        // stays null.
        const QString owner = QStringLiteral("inventory"); // lint: not a table (attachment entity type)
        m_files = new AttachmentsPanel(owner, *m_item->id, QStringLiteral("Receipts & files"));
        body->addWidget(m_files);
    }

    // A new item has no stored row, so it gets no delete action.
    if (m_item)
        connect(addDeleteAction(), &QPushButton::clicked, this, [this] { runLogged(remove()); });
    addCancelAction();
    connect(addPrimaryAction(m_item ? QStringLiteral("Save") : QStringLiteral("Add")), &QPushButton::clicked, this,
            [this] { runLogged(save()); });
    fitContent();
    refreshPhoto();
    if (!m_item)
        m_fields[int(Field::name)]->setFocus();
}

QLineEdit *InventoryEditor::field(Field f) const { return m_fields[int(f)]; }

// Text that cannot be read counts as 0 here, so a half-typed amount simply shows as not sold.
// save() is stricter and stops at such text.
bool InventoryEditor::showsSold() const { return readAmount(m_fields[int(Field::soldFor)]->text()).value_or(0) > 0; }

// Keeps the choice even when a sale hides it. With owned true and 40.00 in the sold-for field only
// Sold is selected; once the field is emptied, the textChanged handler calls this with the kept
// true and Owned is selected again.
void InventoryEditor::setOwned(bool owned)
{
    m_owned = owned;
    const bool sold = showsSold();
    m_ownedChip->setSelected(owned && !sold);
    m_wishChip->setSelected(!owned && !sold);
    m_soldChip->setSelected(sold);
    m_soldChip->setVisible(sold);
}

void InventoryEditor::chooseStatus(bool owned)
{
    // Owned or wished for is no longer sold: the sale goes, as when its amount is emptied.
    if (showsSold())
        m_fields[int(Field::soldFor)]->clear();
    // Must come after the clear(): that runs the textChanged handler at once, which calls
    // setOwned() with the old m_owned.
    setOwned(owned);
}

// PhotoPreview is known in this source file only, so the header holds a plain QWidget pointer. The
// cast is valid because the constructor puts a PhotoPreview there.
void InventoryEditor::refreshPhoto() { static_cast<PhotoPreview *>(m_preview)->setPath(m_photo); }

void InventoryEditor::choosePhoto()
{
    const QString picked = photoPicker()(this);
    // An empty string means that no file was chosen.
    if (picked.isEmpty())
        return;
    const QString copy = InventoryImporter::importImage(picked);
    if (copy.isEmpty())
        return; // the photo stays as it was
    // The path is held here until save() puts it into the item; closing the dialog without saving
    // leaves the stored imagePath as it was.
    m_photo = copy;
    refreshPhoto();
}

// Reads and checks all input first, then builds the new item and hands it to commitSave(). A
// failed check returns before the write and leaves the dialog open.
QCoro::Task<> InventoryEditor::save()
{
    // While the frame is busy a further press of Save ends here; otherwise a new item could be
    // stored twice.
    if (isBusy())
        co_return;
    // Removes the message of an earlier attempt before this one is checked.
    showError(QString());
    const QString name = m_fields[int(Field::name)]->text().trimmed();
    if (name.isEmpty())
        co_return;
    // Every amount must be readable before anything is written.
    double amounts[3] = {};
    // This order fixes the meaning of amounts: 0 is the price, 1 bought for, 2 sold for.
    const Field amountFields[] = {Field::price, Field::boughtFor, Field::soldFor};
    for (int i = 0; i < 3; ++i) {
        const auto v = readNumber(m_fields[int(amountFields[i])]);
        if (!v)
            co_return;
        amounts[i] = *v;
    }
    // Starting from the loaded item keeps its id and its sale time, which have no field in the
    // form.
    InventoryItem item = m_item.value_or(InventoryItem());
    item.name = name;
    item.category = m_fields[int(Field::category)]->text().trimmed();
    item.price = amounts[0];
    item.boughtFor = amounts[1];
    const double sold = amounts[2];
    // item.soldFor still holds the loaded amount, so this must run before it is overwritten below.
    // Going from 0 to 40 stamps the time, and going back to 0 removes it. Correcting 40 to 45
    // matches neither branch, so the time of the sale stays.
    if (sold > 0 && item.soldFor == 0)
        item.soldAt = Clock::current();
    else if (sold == 0)
        item.soldAt.reset();
    item.soldFor = sold;
    item.buyUrl = m_fields[int(Field::buyUrl)]->text().trimmed();
    item.notes = m_notes->toPlainText().trimmed();
    item.imagePath = m_photo;
    // Stored for a sold item too, so that the choice is there to return to when the sale is
    // removed.
    item.ownedFlag = m_owned;
    // The write works on copies of the edited and the loaded item, so later changes to the
    // dialog's members do not reach it.
    auto job = commitSave([item, loaded = m_item] { return ops::saveInventoryItem(AppDb::instance(), item, loaded); },
                          QStringLiteral("Could not save the item"),
                          [this, item](qint64 id) mutable {
                              // A new item gets its id only from the write, so it is filled in
                              // before the item is kept as the saved one.
                              item.id = id;
                              m_saved = item;
                          });
    co_await std::move(job);
}

QCoro::Task<> InventoryEditor::remove()
{
    if (!m_item || !m_item->id)
        co_return;
    // m_deleted takes the item as it was loaded, not as edited in the fields, so an undo brings
    // back the stored values.
    auto job = commit([id = *m_item->id] { return ops::deleteInventoryItem(AppDb::instance(), id); },
                      QStringLiteral("Could not delete the item"), [this] { m_deleted = m_item; });
    co_await std::move(job);
}

QCoro::Task<std::optional<InventoryItem>> runInventoryEditor(QWidget *parent, std::optional<InventoryItem> item)
{
    auto *dialog = new InventoryEditor(std::move(item), parent);
    QPointer<InventoryEditor> guard(dialog);
    // Stays empty unless the dialog reports a deleted item. The slot below fills it by reference,
    // which works because this local lives in the coroutine's frame and outlasts the suspension at
    // co_await.
    std::optional<InventoryItem> deleted;
    // Read before runModal deletes the dialog: its finished signal comes first.
    QObject::connect(dialog, &QDialog::finished, dialog, [&deleted, dialog] { deleted = dialog->deleted(); });
    auto running = runModal(dialog);
    co_await std::move(running);
    co_return deleted;
}

// Failures derived from std::exception come back as text, so the caller tells success from failure
// by an empty string. The screen's editItem() resets the id before it calls this.
QCoro::Task<QString> restoreInventoryItem(InventoryItem item)
{
    try {
        auto job = ops::saveInventoryItem(AppDb::instance(), item);
        co_await std::move(job);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace vexo
