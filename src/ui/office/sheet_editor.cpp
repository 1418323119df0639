/*
 * Shows a workbook as a grid, edits one cell at a time in a dialog and writes the file on a
 * worker. One XlsxEditor, held by shared_ptr, is the state behind the view, the model and a
 * running save. Changes go to the editor first and are followed by the model's rebuild(), since
 * the model keeps no lasting copy of the cells. During a paint the model caches computed cells
 * between beginPaint() and endPaint(). m_edits counts changes, and save() notes in m_savedEdits
 * the count that reached the disk.
 */
#include "ui/office/sheet_editor.h"

#include "office/office_error.h"
#include "office/worker_task.h"
#include "office/zip_archive.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"
#include "ui/kit/vexo_modal.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_glyphs.h"
#include "ui/office/office_opener.h"
#include "ui/widgets/role_label.h"
#include "ui/widgets/show_snack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vexo {

namespace {
constexpr int kRowHeight = 26, kColumnWidth = 104, kNumberWidth = 44;
// Puts the row in the upper 32 bits and the column in the lower: row 2, column 3 gives 2 * 2^32 +
// 3 = 8589934595. Going through quint32 keeps a negative column from spreading its sign into the
// row's half.
quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

// Cells painted directly: the style's item drawing under the application's style sheet costs
// far more than the cell itself, and a grid repaints thousands of them.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Asks the model for the finished cell instead of reading item roles. The casts need the
    // view's model to be a SheetGridModel itself, so a proxy model in between would break this.
    // Tint, colour and alignment follow the same rules as SheetGridModel::data(), so a change to
    // one belongs in the other too.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const auto *m = static_cast<const SheetGridModel *>(index.model());
        const XlsxCellView c = m->cell(index.row(), index.column());
        // Painted before the empty check, so a cell whose pending value shows nothing still
        // carries the tint.
        if (c.pending)
            p->fillRect(opt.rect, withAlphaF(Vexo::purple, 0.15));
        if (c.shown.isEmpty())
            return;
        // The model's two ready fonts spare building one for each painted cell; row 0 is drawn
        // bolder.
        const QFont &font = index.row() == 0 ? m->boldFont() : m->cellFont();
        p->setFont(font);
        p->setPen(c.formula ? QColor::fromRgba(officecolor::sheet) : Vexo::text);
        const QRect r = opt.rect.adjusted(6, 0, -6, 0);
        const Qt::Alignment a = ((c.numeric || c.formula) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Elided to the inset width, so long text ends in "…" within the 6 pixel margins.
        p->drawText(r, int(a), QFontMetrics(font).elidedText(c.shown, Qt::ElideRight, r.width()));
    }
};
} // namespace

SheetGridModel::SheetGridModel(std::shared_ptr<XlsxEditor> editor, QObject *parent)
    : QAbstractTableModel(parent), m_editor(std::move(editor)), m_font(vFont(11.5)),
      m_bold(vFont(11.5, QFont::DemiBold))
{
}

// A table has no child rows, so a valid parent gives 0. The size comes straight from the editor,
// which is why adding a row or column must be followed by rebuild().
int SheetGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_editor->gridRows(); }
int SheetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_editor->gridColumns();
}

// A full reset, because one edit can change the result of formulas elsewhere and the grid's size
// may differ too.
void SheetGridModel::rebuild()
{
    beginResetModel();
    m_cells.clear();
    m_memo.reset();
    endResetModel();
}

// Starts a paint with an empty cell cache and a fresh memo, so nothing worked out before the last
// edit can appear. Must be paired with endPaint().
void SheetGridModel::beginPaint()
{
    m_painting = true;
    m_memo.emplace();
    m_cells.clear();
}

// Dropping the cache here means that later questions, such as a tooltip, are answered from the
// editor's present state.
void SheetGridModel::endPaint()
{
    m_painting = false;
    m_memo.reset();
    m_cells.clear();
}

// Has two modes: outside a paint the cell is worked out anew and not kept; during one it is
// computed on first request and then served from m_cells. The memo is passed along so that
// formulas reading the same cells can share results across the whole paint.
XlsxCellView SheetGridModel::cell(int row, int column) const
{
    if (!m_painting) {
        // One cell on its own still shares results between the cells its formula reads.
        XlsFormula::Memo memo;
        return m_editor->cellView(row, column, &memo);
    }
    // The view asks for several roles of each cell while painting: worked out once.
    const quint64 key = cellKey(row, column);
    auto it = m_cells.constFind(key);
    if (it == m_cells.constEnd())
        it = m_cells.insert(key, m_editor->cellView(row, column, &*m_memo));
    // Returned as a copy, since a later insert into the hash may move its entries.
    return *it;
}

QVariant SheetGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column()).shown;
    case Qt::EditRole:
        // The dialog and this role use the editor's value for the cell, while display uses the
        // text prepared for showing.
        return m_editor->valueAt(index.row(), index.column());
    case Qt::ToolTipRole: {
        const XlsxCellView c = cell(index.row(), index.column());
        // An invalid QVariant means no tooltip, which is the case for cells without a formula.
        return c.formula ? QVariant(c.value) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const XlsxCellView c = cell(index.row(), index.column());
        return int(((c.numeric || c.formula) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        return cell(index.row(), index.column()).formula ? QColor::fromRgba(officecolor::sheet) : Vexo::text;
    case Qt::BackgroundRole:
        return m_editor->isPending(index.row(), index.column()) ? QVariant(withAlphaF(Vexo::purple, 0.15)) : QVariant();
    case Qt::FontRole:
        return vFont(11.5, index.row() == 0 ? QFont::DemiBold : QFont::Normal);
    default:
        return {};
    }
}

QVariant SheetGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole)
        return o == Qt::Horizontal ? colName(section) : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::FontRole)
        return o == Qt::Horizontal ? vFont(11, QFont::Bold) : vFont(11);
    if (role == Qt::ForegroundRole)
        return o == Qt::Horizontal ? Vexo::muted : Vexo::faint;
    return {};
}

SheetGridView::SheetGridView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("sheetGrid"));
    setSelectionMode(QAbstractItemView::NoSelection);
    // Qt's in-place editing stays off because a click opens the cell dialog instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    // setItemDelegate() does not take ownership, so the view is made the delegate's parent.
    setItemDelegate(new CellDelegate(this));
    // Fixed sizes spare the headers from measuring cell contents, which would compute formulas
    // just for layout.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    horizontalHeader()->setFixedHeight(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setFixedWidth(kNumberWidth);
    verticalHeader()->setHighlightSections(false);
    onTheme(this, [this] {
        const QColor border = withAlphaF(Vexo::line, 0.6);
        setStyleSheet(QStringLiteral("QTableView { background: %1; color: %2; gridline-color: %3; border: none; }"
                                     "QHeaderView::section { background: %4; border: none; border-right: 1px solid "
                                     "%3; border-bottom: 1px solid %3; padding: 0 4px; }"
                                     "QTableCornerButton::section { background: %4; border: none; border-right: 1px "
                                     "solid %3; border-bottom: 1px solid %3; }")
                          .arg(cssColor(Vexo::bg), cssColor(Vexo::text), cssColor(border), cssColor(Vexo::bg2)));
    });
}

// Null until a model is set, which paintEvent() allows for; any model set must be a
// SheetGridModel.
SheetGridModel *SheetGridView::grid() const { return static_cast<SheetGridModel *>(model()); }

// Surrounds the base paint, which calls the delegate for the visible cells, so they share one
// cache and one memo.
void SheetGridView::paintEvent(QPaintEvent *e)
{
    SheetGridModel *m = grid();
    if (m)
        m->beginPaint();
    QTableView::paintEvent(e);
    if (m)
        m->endPaint();
}

SheetEditorView::SheetEditorView(std::shared_ptr<XlsxEditor> editor, QString path, QWidget *parent)
    : QWidget(parent), m_editor(std::move(editor)), m_path(std::move(path))
{
    setObjectName(QStringLiteral("sheetEditor"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(16, 10, 16, 10);
    tools->setSpacing(8);
    m_sheetLabel = new QLabel(QStringLiteral("Sheet:"));
    m_sheetLabel->setObjectName(QStringLiteral("sheetLabel"));
    m_sheets = new QComboBox;
    m_sheets->setObjectName(QStringLiteral("sheetPicker"));
    m_sheets->addItems(m_editor->sheetNames());
    m_sheets->setMaximumWidth(220);
    m_sheets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_sheets->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A workbook with a single sheet offers nothing to choose, so the label and the picker are
    // hidden.
    const bool several = m_editor->sheetNames().size() > 1;
    m_sheetLabel->setVisible(several);
    m_sheets->setVisible(several);
    tools->addWidget(m_sheetLabel);
    tools->addWidget(m_sheets);
    m_row = new QPushButton(QStringLiteral("Row"));
    m_row->setObjectName(QStringLiteral("sheetAddRow"));
    m_column = new QPushButton(QStringLiteral("Column"));
    m_column->setObjectName(QStringLiteral("sheetAddColumn"));
    for (QPushButton *b : {m_row, m_column}) {
        setButtonKind(b, ButtonKind::outlined);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; }"));
        tools->addWidget(b);
    }
    auto *hint = new QLabel(QStringLiteral("=B2*1.21 or =SUM(A1:A9)"));
    hint->setObjectName(QStringLiteral("sheetHint"));
    hint->setFont(vFont(11.5));
    hint->setWordWrap(true);
    // Room for two lines of text. With the Ignored width policy below, the hint gives way to the
    // buttons in a narrow window instead of widening it.
    hint->setMaximumHeight(QFontMetrics(hint->font()).lineSpacing() * 2 + 2);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint->setMinimumWidth(0);
    tools->addWidget(hint, 1);
    col->addLayout(tools);

    m_grid = new SheetGridView;
    m_model = new SheetGridModel(m_editor, m_grid);
    m_grid->setModel(m_model);
    col->addWidget(m_grid, 1);

    // textActivated is sent for a user's choice and not for setCurrentText(), so chooseSheet() can
    // update the picker without being called again.
    connect(m_sheets, &QComboBox::textActivated, this, [this](const QString &name) { chooseSheet(name); });
    connect(m_row, &QPushButton::clicked, this, &SheetEditorView::addRow);
    connect(m_column, &QPushButton::clicked, this, &SheetEditorView::addColumn);
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex &i) { runLogged(editCell(i.row(), i.column())); });
    onTheme(this, [this, hint] {
        m_sheetLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::muted)));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint)));
        m_row->setIcon(officeGlyphIcon(officeglyph::row, Vexo::purpleHi, 16));
        m_column->setIcon(officeGlyphIcon(officeglyph::column, Vexo::purpleHi, 16));
        // The delegate reads the palette while painting, so the reset is there to have the cells
        // drawn in the new colours.
        m_model->rebuild();
    });
}

void SheetEditorView::chooseSheet(const QString &name)
{
    m_editor->setCurrentSheet(name);
    // Shows the sheet the editor reports, not the requested name, so the picker agrees with the
    // grid.
    m_sheets->setCurrentText(m_editor->currentSheet());
    m_model->rebuild();
}

void SheetEditorView::addRow()
{
    // An added row counts as an edit even while it is empty.
    ++m_edits;
    m_editor->addRow();
    m_model->rebuild();
}

void SheetEditorView::addColumn()
{
    ++m_edits;
    m_editor->addColumn();
    m_model->rebuild();
}

// Runs the dialog and then applies its text to the sheet that was current when it opened.
// m_editing lets one dialog exist at a time and is cleared on both OK and Cancel.
QCoro::Task<> SheetEditorView::editCell(int row, int column)
{
    if (m_editing)
        co_return;
    m_editing = true;
    QPointer<SheetEditorView> self(this);
    const QString sheet = m_editor->currentSheet();
    auto *dlg = new VexoModal(this);
    dlg->setObjectName(QStringLiteral("cellDialog"));
    dlg->setCardWidth(380);
    auto *col = new QVBoxLayout(dlg->card());
    col->setContentsMargins(22, 18, 22, 14);
    col->setSpacing(12);
    auto *title = vLabel(cellName(row, column), TextRole::titleLarge);
    title->setObjectName(QStringLiteral("cellDialogTitle"));
    col->addWidget(title);
    auto *field = new QLineEdit(m_editor->valueAt(row, column));
    field->setObjectName(QStringLiteral("cellField"));
    col->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    setButtonKind(cancel, ButtonKind::text);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cellOk"));
    for (QPushButton *b : {cancel, ok}) {
        // Enter is already tied to accept through returnPressed, so the buttons give up their
        // automatic default role.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    connect(field, &QLineEdit::returnPressed, dlg, &QDialog::accept);
    QPointer<QLineEdit> fieldGuard(field);
    QString typed;
    // The text is copied when the dialog is accepted, because the field may be gone once
    // runModal() returns. The reference to typed holds because it lives in the coroutine's frame,
    // which waits for the dialog.
    connect(dlg, &QDialog::accepted, dlg, [&typed, fieldGuard] {
        if (fieldGuard)
            typed = fieldGuard->text();
    });
    field->setFocus();
    const int result = co_await runModal(dlg);
    // The editor view can be destroyed while the dialog is open; no member may be touched then.
    if (!self)
        co_return;
    m_editing = false;
    if (result != QDialog::Accepted)
        co_return;
    // The edit belongs to the sheet the dialog was opened on.
    const QString now = m_editor->currentSheet();
    m_editor->setCurrentSheet(sheet);
    // Compared before setPending(), after which valueAt() could already give the new text.
    // Confirming "5" over "5" therefore does not count as an edit.
    const bool changed = typed != m_editor->valueAt(row, column);
    try {
        m_editor->setPending(row, column, typed);
        // Comes after setPending(), so an entry it refuses with an OfficeError is not counted.
        if (changed)
            ++m_edits;
    } catch (const OfficeError &e) {
        showSnack(this, e.message(), 4000);
    }
    // Runs after a refusal as well, so the grid returns to the sheet the user was looking at.
    m_editor->setCurrentSheet(now);
    m_model->rebuild();
}

// Encodes first, then checks and writes on the worker, and finally brings the editor up to date.
// Cells that fail the check are reported through SavedExcept, which the shell shows as it stands
// and counts as not saved.
QCoro::Task<> SheetEditorView::save()
{
    const QByteArray bytes = m_editor->encode();
    // Thrown before any write, so the existing file stays as it was.
    if (bytes.isEmpty())
        throw OfficeError(QStringLiteral("the workbook could not be encoded"));
    // The read-back check only reads the workbook, so it runs beside the grid, which only reads
    // it too; the editor stays alive with the job.
    const QString path = m_path;
    // Taken together with the bytes, so m_savedEdits later stands for the edits they contain and
    // not for the count at the end of the write.
    const int edits = m_edits;
    const std::shared_ptr<XlsxEditor> editor = m_editor;
    // Carries the result from the worker back to this coroutine; both hold a share of it.
    auto saved = std::make_shared<XlsxSaved>();
    QPointer<SheetEditorView> self(this);
    auto job = onWorker([path, bytes, editor, saved] {
        *saved = editor->checkedSave(bytes);
        // Writes the bytes that checkedSave() returned, which need not be the ones passed in.
        saveFileBytes(path, saved->bytes);
    });
    co_await std::move(job);
    // Reached when the job ended without an exception, so a failed write is not adopted. It uses
    // the local editor because the view may have been closed meanwhile.
    editor->adoptSaved(*saved);
    if (saved->notSaved.isEmpty()) {
        if (self)
            m_savedEdits = edits;
        co_return;
    }
    // The cells that did not read back stay pending, so closing still asks about them.
    if (self)
        m_model->rebuild();
    const QStringList &cells = saved->notSaved;
    // Cells A1, B2 and C3 read "A1, B2 and C3" and take "do"; a single A1 stands alone and takes
    // "does".
    const QString list = cells.size() == 1 ? cells.first()
                                           : cells.mid(0, cells.size() - 1).join(QStringLiteral(", ")) +
                                                 QStringLiteral(" and ") + cells.last();
    throw SavedExcept(QStringLiteral("Saved, except %1, which %2 not read back as typed.")
                          .arg(list, cells.size() == 1 ? QStringLiteral("does") : QStringLiteral("do")));
}

// Reads the workbook on a worker, then shows it if the caller is still there. An exception from
// the reading passes on to the caller, where openOfficeFile() turns it into a message.
QCoro::Task<> openSheet(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    // The optional starts empty and is filled by the worker; sharing it keeps the place alive for
    // as long as the job needs it.
    auto editor = std::make_shared<std::optional<XlsxEditor>>();
    auto read = onWorker([path, editor] { editor->emplace(XlsxEditor::open(path)); });
    co_await std::move(read);
    if (!officeViewShown(ctx))
        co_return;
    // The first star reaches the optional and the second its value, which is present because the
    // read finished without throwing. It is moved into the shared editor that the view and its
    // model then use.
    auto shared = std::make_shared<XlsxEditor>(std::move(**editor));
    auto *view = new SheetEditorView(shared, path);
    auto shown = showViewInShell(ctx, view, sheetShellStyle(), officeFileName(path));
    co_await std::move(shown);
}

} // namespace vexo
