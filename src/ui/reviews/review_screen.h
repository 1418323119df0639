// The weekly review: this week from Monday against the last, habits, money and the goals still
// open. It reads once when created and does not follow the write counter.
#pragma once

#include "ui/reviews/review_data.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vexo {

class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReviewScreen(QWidget *parent = nullptr);
    void apply(WeeklyReviewPtr review);
    WeeklyReviewPtr review() const { return m_review; }
    bool loading() const { return !m_review; }
    // The texts shown (tests): card label → value and comparison.
    QString cardValue(const QString &label) const;
    QString cardComparison(const QString &label) const;
    QStringList goalTitles() const;

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();

    WeeklyReviewPtr m_review;
    QVBoxLayout *m_col;
    QLabel *m_status;
    QWidget *m_content = nullptr;
};

} // namespace vexo
