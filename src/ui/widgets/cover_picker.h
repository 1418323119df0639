// What the cover pickers (game covers, film posters) share, each picker keeping only its search
// and its looks: the model that fetches every row's preview, the wrapping grid of previews, the
// painting of a preview in its state, and the modal run that ends with the chosen address.
#pragma once

#include "ui/kit/vexo_modal.h"

#include "ui/kit/painted_list.h"
#include <QAbstractListModel>
#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <optional>

class QNetworkAccessManager;

namespace vexo {

class PickerThumbModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Thumb { loading, ready, broken };

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Thumb thumbState(int row) const { return m_states.value(row, Thumb::loading); }
    QPixmap thumb(int row) const { return m_pixmaps.value(row); }

protected:
    // Each preview may take `timeoutMs` (0: no limit of our own).
    PickerThumbModel(int timeoutMs, QObject *parent);
    // New rows, each a preview address and the text shown for it; every preview is asked for at
    // once, and the answers for earlier rows are dropped.
    void setRows(const QStringList &thumbs, const QStringList &texts);

private:
    void fetch(int row, quint64 generation);

    int m_timeoutMs;
    QStringList m_thumbs;
    QStringList m_texts;
    QHash<int, QPixmap> m_pixmaps;
    QHash<int, Thumb> m_states;
    quint64 m_generation = 0;
    QNetworkAccessManager *m_network;
};

// The previews: as many columns as fit with no tile wider than `tileMax`, tiles `gap` apart and
// `ratio` times as high as wide; no cell narrower than `minCell`.
class PickerGrid : public PaintedList {
public:
    PickerGrid(int tileMax, int gap, double ratio, int minCell);

protected:
    void resizeEvent(QResizeEvent *e) override;
    // A page of a stack is sized when it is first shown, not before.
    void showEvent(QShowEvent *e) override;

private:
    void relayout();

    int m_tileMax;
    int m_gap;
    double m_ratio;
    int m_minCell;
};

// Row `row`'s preview in `pic`: the picture (covering the box when `crop`, else fitting in it), a
// spinner `spinner` wide while it loads, a broken-picture sign `icon` wide when it failed.
void paintPickerThumb(QPainter &p, const QRectF &pic, const PickerThumbModel &model, int row, bool crop, double spinner,
                      int icon);

// Shows a picker; what it chose (its `chosen()`) once accepted, or none when it was closed.
template <class Picker>
QCoro::Task<std::optional<QString>> runPicker(Picker *dlg)
{
    std::optional<QString> out;
    QObject::connect(dlg, &QDialog::accepted, dlg, [dlg, &out] { out = dlg->chosen(); });
    auto modal = runModal(dlg);
    co_await std::move(modal);
    co_return out;
}

} // namespace vexo
