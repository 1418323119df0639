// The platform services the workout section calls, replaceable in tests.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace vexo::workout_kit {

// The opener and picker the section uses; tests swap them for recording fakes.
struct Platform {
    std::function<void(const QUrl &)> openUrl;
    std::function<QString(QWidget *)> pickImage; // empty when nothing was picked
};
Platform &platform();

} // namespace vexo::workout_kit
