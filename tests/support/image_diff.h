// How far apart two pictures of the same size are: the largest difference of any one colour
// channel at any one pixel, for tests that compare a cached drawing with the direct one.
#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace vexo::test {

inline int worstChannelDifference(const QImage &want, const QImage &got)
{
    int worst = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QColor a = want.pixelColor(x, y), b = got.pixelColor(x, y);
            worst = std::max(
                {worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    return worst;
}

} // namespace vexo::test
