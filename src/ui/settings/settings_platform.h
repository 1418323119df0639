// What the Settings page asks of the platform — pickers, the save dialog, its questions, ending
// and restarting the process — behind replaceable functions so that tests put fakes in place.
#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

struct SettingsPlatform {
    // A path to save to, offered `suggested`; empty text: cancelled.
    std::function<QString(QWidget *, const QString &title, const QString &suggested, const QString &filter)> savePath;
    // One existing file; empty text: cancelled.
    std::function<QString(QWidget *, const QString &title, const QString &filter)> openFile;
    // One folder; empty text: cancelled.
    std::function<QString(QWidget *, const QString &title)> pickFolder;
    // A yes/no question; true only for the confirming button.
    std::function<QCoro::Task<bool>(QWidget *, QString title, QString text, QString confirmLabel)> confirm;
    // A message with its button and, unless `laterLabel` is empty, a second one that only closes
    // it; true when the first button was pressed.
    std::function<QCoro::Task<bool>(QWidget *, QString title, QString text, QString buttonLabel, QString laterLabel)>
        inform;
    // Ends the process at once with `code`; no shutdown work runs.
    std::function<void(int code)> exitNow;
    // Starts this program again (it waits for this one to let go of the data folder) and ends
    // this process.
    std::function<void()> restart;
};
SettingsPlatform &settingsPlatform();

} // namespace vexo
