#include "ui/screen_test.h"

#include "ui/kit/theme.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace vexo::test {

bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

bool pressAndWaitGone(QWidget *question, const QString &label)
{
    QPointer<QWidget> card(question);
    for (QPushButton *b : question->findChildren<QPushButton *>())
        if (b->text() == label) {
            QTest::mouseClick(b, Qt::LeftButton);
            return waitFor([&] { return card.isNull(); });
        }
    return false;
}

QString snackText(QWidget *w)
{
    if (!w)
        return {};
    const auto labels = w->window()->findChildren<QLabel *>(QStringLiteral("vexoSnack"), Qt::FindDirectChildrenOnly);
    return labels.isEmpty() ? QString() : labels.last()->text();
}

void ScreenTest::SetUp()
{
    StoreTest::SetUp();
    installVexoTheme();
}

void ScreenTest::TearDown()
{
    m_window.reset();
    if (Vexo::light)
        switchPalette(false);
    // Widgets closed with deleteLater may still hold loads; they go while the store is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StoreTest::TearDown();
}

QWidget *ScreenTest::hostWindow(QSize size)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        ADD_FAILURE() << "the host window never showed";
        return nullptr;
    }
    return m_window.get();
}

bool ScreenTest::settleReload(const std::function<int()> &applied, const LiveReload &live,
                              const std::function<bool()> &loading)
{
    if (!QTest::qWaitFor([&] { return applied() > 0; }, 20000))
        return false;
    int quiet = 0, seen = -1, loads = -1;
    for (int i = 0; i < 600 && quiet < 4; ++i) {
        QTest::qWait(25);
        const bool same = applied() == seen && live.loads() == loads && !live.pending() && !loading();
        quiet = same ? quiet + 1 : 0;
        seen = applied();
        loads = live.loads();
    }
    return true;
}

} // namespace vexo::test
