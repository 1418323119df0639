// The weekly review: this week from Monday against the last, habits, money and the goals still
// open. It reads again after writes to what it counts and when the day changes.
#pragma once

#include "ui/reviews/review_data.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vexo {

class ScreenBinding;

class ReviewScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReviewScreen(QWidget *parent = nullptr);
    void apply(WeeklyReviewPtr review);
    WeeklyReviewPtr review() const { return m_review; }
    bool loading() const { return !m_review; }
    ScreenBinding *binding() const { return m_binding; }

Q_SIGNALS:
    void loaded();

private:
    ScreenBinding *m_binding;
    WeeklyReviewPtr m_review;
    QVBoxLayout *m_col;
    QLabel *m_status;
    QWidget *m_content = nullptr;
    bool m_builtLight = false; // the palette the content was built in
};

} // namespace vexo
