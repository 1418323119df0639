// One Qt application for the whole test binary: a core application where the area needs no
// GUI (VEXO_TEST_GUI unset), else a widgets application on the offscreen platform.
#ifdef VEXO_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include "core/modules.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VEXO_TEST_GUI
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // The app's on-demand modules are built beside the executable, not beside the tests.
    vexo::modules::setFolder(QStringLiteral(VEXO_MODULE_DIR));
    return RUN_ALL_TESTS();
}
