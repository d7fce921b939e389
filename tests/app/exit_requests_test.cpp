// The requests to end the program that come from outside its windows reach the one thread:
// the three signals, and Qt's own Quit. What the program then does is driven from outside
// (drive_program_end.py); here only the way in.
#include "app/exit_requests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace taxi {
namespace {

int requests = 0;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "exit_requests_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void watchOnce()
{
    static const bool watched = [] {
        watchExitRequests(application(), [] { ++requests; });
        return true;
    }();
    (void)watched;
}

// Runs the loop until a request beyond `before` has come, or the time is up.
bool requestArrives(int before, int withinMs = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (requests == before && clock.elapsed() < withinMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return requests > before;
}

TEST(ExitRequests, EachSignalComesIntoTheLoopAsOneRequest)
{
    watchOnce();
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        const int before = requests;
        std::raise(number);
        EXPECT_TRUE(requestArrives(before));
        QCoreApplication::processEvents();
        EXPECT_EQ(requests, before + 1);
    }
    // Signals close together may come as one request, but never as none.
    const int before = requests;
    for (int i = 0; i < 3; ++i) std::raise(SIGTERM);
    EXPECT_TRUE(requestArrives(before));
}

// Qt ends every loop on its Quit (the session's end, as the platform reports it); the request
// must run before that, at once.
TEST(ExitRequests, QtsOwnQuitRequestsFirst)
{
    watchOnce();
    const int before = requests;
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(&application(), &quit);
    EXPECT_EQ(requests, before + 1);
}

// Started under nohup, or as a shell's background job, the program keeps the signal ignored.
TEST(ExitRequests, SignalIgnoredAtStartStaysIgnored)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, watching for the first time
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            watchOnce();
            std::raise(SIGHUP);
            const bool hupArrived = requestArrives(0, 300);
            std::raise(SIGTERM);
            const bool termArrived = requestArrives(0, 2000);
            std::exit(!hupArrived && termArrived ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace taxi
