// Requests to end the program that come from outside its windows: SIGTERM, SIGHUP and SIGINT
// (kill, a closed terminal, Ctrl+C, the demo script stopping), and the end of the desktop
// session (logout, shutdown) on every system, whether the session manager asks or Qt itself
// ends the program.
#pragma once

#include <functional>

class QApplication;

namespace taxi {

// From now on every such request calls onRequest on the program's one thread, from whichever
// Qt loop runs at that moment (the main window's, or a dialog's nested inside it). A request
// may come more than once; onRequest must take that.
void watchExitRequests(QApplication& application, std::function<void()> onRequest);

}  // namespace taxi
