// The "RENEWS WITHIN 30 DAYS" box of wide windows: one painted chip per subscription that renews
// soon, soonest first; tapping a chip opens that subscription.
#pragma once

#include "ui/kit/kept_pictures.h"
#include "ui/kit/theme.h"
#include "ui/subscriptions/subs_data.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace vexo {

// The colour of a renewal `days` away: err up to 7 days, warn up to 30, muted beyond.
VColor subsDueColor(int days);

class SubsBand : public QWidget {
    Q_OBJECT
public:
    // The heading and three lines of chips; the band scrolls beyond that.
    static const int kThreeLines;

    explicit SubsBand(QWidget *parent = nullptr);
    void setRows(std::shared_ptr<const SubsSnapshot> snap);
    int chipCount() const { return int(m_chips.size()); }
    // The row index (into the snapshot) under a point, or -1.
    int rowAt(const QPoint &pos) const;
    QRect chipRect(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void open(int row);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    struct Chip {
        int row;
        QString name, price, due;
        int width;
        // What the texts and width were made from: a chip whose subscription shows the same is
        // kept by the next reload instead of being measured again.
        std::optional<qint64> id;
        double amount;
        int days;
        bool yearly;
        QString cycle;
        // Shaped widths of the name, price and due texts, measured at the chip's first paint.
        mutable int nameW = -1, priceW = -1, dueW = -1;
    };
    // Lays the chips out for a width; answers the height.
    int layoutFor(int width, QList<QRect> *rects) const;
    // Lays the chips out for the band's width into m_rects.
    void layoutChips();
    // Whether `c` shows what a chip made of `r` would (the texts and width come from these).
    static bool showsSame(const Chip &c, const SubRow &r);
    void paintChip(QPainter &p, const QRect &r, const Chip &c) const;

    std::shared_ptr<const SubsSnapshot> m_snap;
    QList<Chip> m_chips;
    KeptPictures m_kept;    // the chips on screen
    QString m_chipCurrency; // the currency the chips' prices are written in
    QList<QRect> m_rects;
    int m_rectsWidth = -1, m_rectsHeight = 0; // the width m_rects were laid out for, and their height
};

} // namespace vexo
