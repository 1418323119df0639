// Navigation requests that any part of the program can raise and the shell answers. Kept in
// core so that the assistant's tools can reach them without a widget in sight.
#pragma once

#include "core/observable.h"
#include "core/records/sections.h"

#include <optional>

namespace vexo {

// A section to show: an int (the section's index) or null. The shell takes it and resets it.
ObservableValue &portalNav();
// A project id for the projects section (qint64) or null; set before portalNav.
ObservableValue &portalNavProject();
// A question for the assistant's input (QString) or null; set before portalNav.
ObservableValue &assistantPrefill();
// Every change asks the projects section to open its new-project editor.
ObservableInt &portalAddTick();
// True while a shell is mounted and able to navigate. Each shell calls the setter with true when
// it starts and with false when it ends; the value stays true while any shell is mounted.
bool portalShellMounted();
void setPortalShellMounted(bool mounted);

// Typed helpers over the values above.
void requestSection(PortalSection section);
std::optional<PortalSection> requestedSection(const QVariant &value);
void requestProject(qint64 projectId);      // portalNavProject, then portalNav
void requestAssistant(const QString &text); // assistantPrefill, then portalNav

} // namespace vexo
