#include "app/exit_requests.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <utility>

#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <windows.h>
#else
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

namespace taxi {

namespace {

#ifdef _WIN32

// WM_ENDSESSION with a true wParam: the session ends for certain, and the system may end the
// process as soon as the message has been handled, so the request runs to its end before that.
class SessionEndFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    SessionEndFilter(std::function<void()> onEnd, QObject* parent) : QObject(parent), onEnd_(std::move(onEnd)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam) onEnd_();
        return false;  // Qt goes on with its own handling
    }

private:
    std::function<void()> onEnd_;
};

void watchPlatformRequests(QApplication& application, const std::function<void()>& onRequest)
{
    application.installNativeEventFilter(new SessionEndFilter(onRequest, &application));
}

#else

// The signal handler may do almost nothing: it writes one byte, and the notifier of the
// pipe's other end brings the request into the Qt loop. The pipe never blocks the handler;
// when it is full, a request is already waiting.
int signalPipe[2] = {-1, -1};

void onExitSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool makeSignalPipe()
{
    if (::pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// A signal that the program was started with ignored stays ignored: that is how nohup, and a
// shell starting a job in the background, ask for a program that outlives them.
void catchUnlessIgnored(int signal)
{
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

void watchPlatformRequests(QApplication& application, const std::function<void()>& onRequest)
{
    if (!makeSignalPipe()) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [onRequest] {
        char drained[64];
        while (::read(signalPipe[0], drained, sizeof drained) > 0) {}
        onRequest();
    });
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) catchUnlessIgnored(signal);
}

#endif

// Qt's own ending of the program (the session manager's last word, the platform's end of the
// session) reaches the application as a Quit event. Outside QApplication::exec, which this
// program never runs, that ends every loop without closing a window, so nothing would save:
// the request runs first, while the loops still stand. Qt then goes on as it would.
class QuitEventWatch final : public QObject {
public:
    QuitEventWatch(std::function<void()> onQuit, QObject* application)
        : QObject(application), onQuit_(std::move(onQuit))
    {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == parent()) onQuit_();
        return false;
    }

private:
    std::function<void()> onQuit_;
};

}  // namespace

void watchExitRequests(QApplication& application, std::function<void()> onRequest)
{
    watchPlatformRequests(application, onRequest);
#ifndef QT_NO_SESSIONMANAGER
    // Asked before the session ends (logout, shutdown): the program ends then, so nothing is
    // left to the session manager's patience.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [onRequest](QSessionManager&) { onRequest(); });
#endif
    new QuitEventWatch(onRequest, &application);
}

}  // namespace taxi
