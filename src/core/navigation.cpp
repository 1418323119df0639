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
// A count, not a flag: when one shell replaces another, the new one mounts before the old one
// is disposed, and the old one's leaving must not clear the flag of the new.
int g_shellsMounted = 0;
} // namespace

bool portalShellMounted() { return g_shellsMounted > 0; }
void setPortalShellMounted(bool mounted) { g_shellsMounted = qMax(0, g_shellsMounted + (mounted ? 1 : -1)); }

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
