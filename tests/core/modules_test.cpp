// On-demand modules: an entry point from a built module, and the reasons given when the module or
// the entry point is missing.
#include "core/modules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Points the look-up at another folder for one test.
class ModuleFolder {
public:
    explicit ModuleFolder(const QString &dir) : m_saved(modules::folder()) { modules::setFolder(dir); }
    ~ModuleFolder() { modules::setFolder(m_saved); }

private:
    QString m_saved;
};

} // namespace

TEST(Modules, ResolvesAnEntryPointOfABuiltModule)
{
    const modules::Entry e = modules::resolve(QStringLiteral("pdf"), "vexo_pdf_text");
    EXPECT_NE(e.fn, nullptr) << e.error.toStdString();
    EXPECT_TRUE(e.error.isEmpty());
}

TEST(Modules, AMissingEntryPointOrModuleIsAnAnswerWithItsReason)
{
    const modules::Entry noSymbol = modules::resolve(QStringLiteral("pdf"), "vexo_no_such_entry");
    EXPECT_EQ(noSymbol.fn, nullptr);
    EXPECT_EQ(noSymbol.error, QStringLiteral("The pdf module has no vexo_no_such_entry."));

    QTemporaryDir empty;
    ModuleFolder folder(empty.path());
    for (int i = 0; i < 2; ++i) { // the second answer comes from what the first learnt
        const modules::Entry noModule = modules::resolve(QStringLiteral("pdf"), "vexo_pdf_text");
        EXPECT_EQ(noModule.fn, nullptr);
        EXPECT_TRUE(noModule.error.startsWith(QStringLiteral("The pdf module could not be loaded ("))) << i;
    }
}
