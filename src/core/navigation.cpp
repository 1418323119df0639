#include "core/navigation.h"

namespace vexo {

ObservableValue &portalNav()
{
    static ObservableValue v;
    return v;
}

ObservableValue &portalNavProject()
{
    static ObservableValue v;
    return v;
}

ObservableValue &assistantPrefill()
{
    static ObservableValue v;
    return v;
}

ObservableInt &portalAddTick()
{
    static ObservableInt v;
    return v;
}

namespace {
bool g_shellMounted = false;
}

bool portalShellMounted() { return g_shellMounted; }
void setPortalShellMounted(bool mounted) { g_shellMounted = mounted; }

void requestSection(PortalSection section) { portalNav().set(QVariant(int(section))); }

std::optional<PortalSection> requestedSection(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const int i = value.toInt(&ok);
    if (!ok || i < 0 || i >= kSectionCount)
        return std::nullopt;
    return PortalSection(i);
}

void requestProject(qint64 projectId)
{
    portalNavProject().set(QVariant(projectId));
    requestSection(PortalSection::projects);
}

void requestAssistant(const QString &text)
{
    assistantPrefill().set(QVariant(text));
    requestSection(PortalSection::assistant);
}

} // namespace vexo
