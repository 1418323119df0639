// Pictures of the screens for a person to look at. They are written only when VEXO_SHOTS_DIR
// names a folder; otherwise a ShotsTest is skipped before it touches anything.
#pragma once

#include "ui/screen_test.h"

#include <QColor>
#include <QString>

class QWidget;

namespace vexo::test {

// The pictures' folder, made on first use; empty when VEXO_SHOTS_DIR is unset.
QString shotsDir();

// Lets queued paints land for `settleMs`, then saves `w`'s picture as <shotsDir>/<name>.png.
bool shoot(QWidget *w, const QString &name, int settleMs = 60);

// A poster-shaped picture in the artwork folder, a gradient from `a` to `b` with the name in
// capitals, as a cover a person would have picked; returns its path.
QString posterArt(const QString &name, QColor a, QColor b, QSize size, int fontPx);

// A fixture `Base` (ScreenTest or one built on it) that is skipped, before it touches anything,
// unless pictures are wanted.
template <typename Base>
class WithShots : public Base {
protected:
    void SetUp() override
    {
        m_dir = shotsDir();
        if (m_dir.isEmpty())
            GTEST_SKIP() << "VEXO_SHOTS_DIR not set";
        Base::SetUp();
    }
    void TearDown() override
    {
        if (!m_dir.isEmpty())
            Base::TearDown();
    }

    bool shoot(QWidget *w, const QString &name, int settleMs = 60) { return test::shoot(w, name, settleMs); }

    QString m_dir;
};

class ShotsTest : public WithShots<ScreenTest> {};

} // namespace vexo::test
