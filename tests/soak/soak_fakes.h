// What the soak puts in place of the world outside the data folder: file pickers answer with
// files prepared inside it (or cancel), openers and process starts are recorded and refused,
// the network answers every request from a local stand-in, and the microphone records silence.
#pragma once

#include <QString>
#include <QStringList>
#include <random>

class QWidget;

namespace vexo::soak {

// The files the pickers choose from, made inside the data folder before the run.
void preparePickerFiles(const QString &dataDir);

// Before the application object: process starts, restarts, the microphone.
void installEarlyFakes(const QString &dataDir);
// Once the application runs: the pickers, the URL handlers and the network stand-in.
void installAppFakes(const QString &dataDir, quint64 seed);

// On the main window: its restart banner's "Restart now" is recorded, not obeyed.
void installWindowFakes(QWidget *window);

// What the fakes were asked for, one line each ("open https://…", "pick file …").
QStringList fakeRequests();

} // namespace vexo::soak
