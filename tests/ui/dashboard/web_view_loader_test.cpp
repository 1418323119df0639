#include "support/test_env.h"
#include "ui/dashboard/web_view_loader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vexo;

TEST(WebViewLoader, MissingOrForeignFileIsAnAnswerNotACrash)
{
    QTemporaryDir dir;
    const webview::Module missing = webview::load(dir.filePath(QStringLiteral("vexo_webview")));
    EXPECT_EQ(missing.create, nullptr);
    EXPECT_FALSE(missing.error.isEmpty());

    // A file by the module's name that is no library (a broken install, a partial copy).
    QFile junk(dir.filePath(QStringLiteral("libjunk_webview.so")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const webview::Module foreign = webview::load(junk.fileName());
    EXPECT_EQ(foreign.create, nullptr);
    EXPECT_FALSE(foreign.error.isEmpty());
}

#ifdef VEXO_WEBVIEW_MODULE_PATH
// The module built with the app exports the entry point the loader looks for (resolved only:
// starting the engine here would need a display).
TEST(WebViewLoader, BuiltModuleHasItsEntryPoint)
{
    const webview::Module m = webview::load(QStringLiteral(VEXO_WEBVIEW_MODULE_PATH));
    EXPECT_NE(m.create, nullptr) << m.error.toStdString();
}
#endif
