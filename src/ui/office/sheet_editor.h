// The spreadsheet editor: one sheet at a time as a grid (a table model and view, so a sheet of
// 300 × 30 cells stays one widget), formulas shown as their results in green, edits kept per sheet
// until saved and tinted while pending, rows and columns added per sheet.
#pragma once

#include "office/xlsx_editor.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;

namespace vexo {

class SheetGridModel : public QAbstractTableModel {
public:
    explicit SheetGridModel(std::shared_ptr<XlsxEditor> editor, QObject *parent = nullptr);
    XlsxEditor &editor() const { return *m_editor; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The grid changed (sheet, size or an edit): rebuilt, every cached result dropped.
    void rebuild();
    // Between these, formula results are shared between cells: nothing changes while painting.
    void beginPaint();
    void endPaint();
    XlsxCellView cell(int row, int column) const;
    const QFont &cellFont() const { return m_font; }
    const QFont &boldFont() const { return m_bold; }

private:
    std::shared_ptr<XlsxEditor> m_editor;
    mutable std::optional<XlsFormula::Memo> m_memo;
    mutable QHash<quint64, XlsxCellView> m_cells;
    bool m_painting = false;
    QFont m_font;
    QFont m_bold;
};

class SheetGridView : public QTableView {
public:
    explicit SheetGridView(QWidget *parent = nullptr);
    SheetGridModel *grid() const;

protected:
    void paintEvent(QPaintEvent *e) override;
};

class SheetEditorView : public QWidget {
    Q_OBJECT
public:
    SheetEditorView(std::shared_ptr<XlsxEditor> editor, QString path, QWidget *parent = nullptr);

    XlsxEditor &editor() const { return *m_editor; }
    SheetGridView *grid() const { return m_grid; }
    SheetGridModel *model() const { return m_model; }

    void chooseSheet(const QString &name);
    void addRow();
    void addColumn();
    // The dialog titled with the cell's name; OK stores a changed text as a pending edit.
    QCoro::Task<> editCell(int row, int column);
    // Writes the pending edits into the workbook here; checks that the bytes read back and writes
    // them to the file off this thread.
    QCoro::Task<> save();
    // Cells typed, rows or columns added since it opened or was last saved.
    bool hasUnsavedChanges() const { return m_edits != m_savedEdits; }

private:
    std::shared_ptr<XlsxEditor> m_editor;
    QString m_path;
    QLabel *m_sheetLabel;
    QComboBox *m_sheets;
    QPushButton *m_row;
    QPushButton *m_column;
    SheetGridView *m_grid;
    SheetGridModel *m_model;
    bool m_editing = false;
    int m_edits = 0;      // changes made, counted up
    int m_savedEdits = 0; // the count the last save wrote
};

// Reads and decodes the workbook off the interface thread, then shows the editor; completes when
// it closes. Throws OfficeError for a file that is no workbook.
QCoro::Task<> openSheet(QWidget *context, QString path);

} // namespace vexo
