// Starting the new version after an install: the updater asks for it, the application's main
// function performs it once the event loop has ended and the single-instance listener is
// closed, so the new process cannot hand itself over to this one.
#pragma once

#include <QString>

namespace tessalo::Relaunch {

// Remembers the absolute path of the program to start after the event loop ends.
void request(const QString& program);
// The program asked for, or an empty text.
QString requested();
// Replaces this process with the requested program (arguments: its own path only). Returns
// only when nothing was asked for or the program could not be started.
void perform();

}  // namespace tessalo::Relaunch
