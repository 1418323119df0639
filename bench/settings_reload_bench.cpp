// The Settings page over 10,000 templates and 10,000 tags: its reload after a write that replaced
// the store (the notice an import or a restore gives, the only write it reloads for; its cards
// keep in step with their own writes), beside the plain SQL read of the same rows. Writes of
// single tables or settings start no load of the page.
#include "core/ops/tag_ops.h"
#include "core/store_changes.h"
#include "section_bench.h"
#include "services/credential_store.h"
#include "ui/settings/settings_screen.h"

using namespace vexo;

int main(int argc, char **argv)
{
    constexpr int kRows = 10000;
    bench::SectionBench b;
    b.section = "settings";
    b.scale = "10000 templates, 10000 tags";
    b.fill = [] {
        // No keyring in a benchmark: the page reads no secret.
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        AppDb::instance().runBlocking([](Sql &s) {
            Transaction tx(s);
            for (int i = 0; i < kRows; ++i) {
                s.insert(QStringLiteral("templates"),
                         {{QStringLiteral("name"), QStringLiteral("Template %1").arg(i, 5, 10, QLatin1Char('0'))},
                          {QStringLiteral("kind"), i % 3 == 0 ? QStringLiteral("note") : QStringLiteral("todos")},
                          {QStringLiteral("body"), QStringLiteral("- one\n- two\n- three")},
                          {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T08:00:00.000")}});
                s.insert(QStringLiteral("tags"), {{QStringLiteral("kind"), QStringLiteral("project_category")},
                                                  {QStringLiteral("value"), QStringLiteral("option_%1").arg(i)},
                                                  {QStringLiteral("label"), QStringLiteral("Option %1").arg(i)},
                                                  {QStringLiteral("colorValue"), tagColorCycle().at(i % 8)},
                                                  {QStringLiteral("sortOrder"), 10 + i},
                                                  {QStringLiteral("builtIn"), 0}});
            }
            tx.commit();
        });
    };
    b.write = [](int) { AppDb::instance()._bump(); };
    b.baseline = {{"SELECT * FROM settings", {}},
                  {"SELECT id, name, kind, body, createdAt FROM templates ORDER BY name COLLATE NOCASE", {}}};
    return bench::runSectionBench<SettingsScreen>(argc, argv, b);
}
