#include "app/program_entry.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <future>
#include <memory>
#include <string>

#ifdef TAXIPROG_FONT_CONFIGURATION_AHEAD
#include <fontconfig/fontconfig.h>
#endif

#include "app/exit_requests.h"
#include "app/main_window.h"
#include "app/program_exit.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/settings_file.h"
#include "journal/exchange_journal.h"
#include "journal/journal_process.h"
#include "link/default_serial_backend.h"
#include "link/line_trace.h"
#include "link/serial_port.h"
#include "link/trace_start.h"
#include "ui/file_dialogs.h"
#include "ui/meter_journal.h"

namespace taxi {

namespace {

// Where the system's fonts come from fontconfig, its configuration is read on a second thread while
// the application connects to the display. The port dialog measures its font before it can size
// itself, and reading that configuration is most of the measuring; the dialog then finds it read.
class FontConfigurationAhead {
public:
    FontConfigurationAhead()
    {
#ifdef TAXIPROG_FONT_CONFIGURATION_AHEAD
        read_ = std::async(std::launch::async, [] { FcInit(); });
#endif
    }
    // Before the first font is looked up.
    void wait()
    {
        if (read_.valid()) read_.wait();
    }

private:
    std::future<void> read_;
};

// Gives every window the program's icon once the first window has been painted. Reading and
// unpacking the pictures takes some 2 ms; done before that paint, it would keep the port dialog
// blank on screen for as long.
class IconAfterFirstPaint : public QObject {
public:
    explicit IconAfterFirstPaint(QApplication& application) { application.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Queued: the paint under way is drawn and sent to the screen first.
            QTimer::singleShot(0, [] { QApplication::setWindowIcon(programIcon()); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The program's one line: the platform's, traced when the environment asks, its ports named by
// the working file's [PORTS], read again at every open, so an edit of the file counts from the
// next open on.
SerialLine programSerialLine(const WorkingFile& workingFile)
{
    return SerialLine{withLineTrace(defaultSerialBackend(), pathFromEnvironment(LINE_TRACE_VARIABLE)),
                      [workingFile] { return readPortsSection(workingFilePath(workingFile), MAX_PORT_NUMBER); },
                      std::nullopt};
}

// Qt's own texts (the file dialogs where the platform has none of its own, the message boxes'
// buttons) in Russian, like every text of the program, whatever the system's language. They are
// looked for first in translations/ beside the executable, where the Windows folder carries the
// ones of the Qt it ships, then in the translations of the Qt installation.
void installRussianQtTexts(QApplication& application, QTranslator& translator)
{
    const QString folders[] = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            application.installTranslator(&translator);
            return;
        }
    }
}

// The port dialog, then the main window run modally until it is closed. Returns the exit status.
int runMainWindow(SerialLine& line, WorkingFile& workingFile)
{
    const std::unique_ptr<MainWindow> window = startMainWindow(line, workingFile);
    if (!window) return 0;
    window->exec();
    return window->exitStatus();
}

}  // namespace

int runProgram(int argc, char** argv)
{
    FontConfigurationAhead fonts;
    // First of all, before any window: the working file and the dialogs' first folder are
    // always in the directory the program was started in.
    WorkingFile workingFile{currentDirectoryUtf8()};
#ifndef _WIN32
    // A save past the file-size limit fails with its reason and goes to the rescue copy; left to
    // its default, the signal would end the program there and lose the edits.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    SerialLine line = programSerialLine(workingFile);
    // The workshop journal, where every exchange with a meter is recorded.
    ExchangeJournal journal(journalLocation(journalEnvironmentOfProcess()),
                            {"taxiprog", TAXIPROG_VERSION, processUserName(), hostName()}, utcNowMs);
    installWindowJournal(&journal);
    QApplication application(argc, argv);
    // A signal or the end of the session leaves by the close box's way, from the port dialog on.
    watchExitRequests(application, endProgramAsAtCloseBox);
    QTranslator russianQtTexts;
    installRussianQtTexts(application, russianQtTexts);
    // The port dialog opens before the main window and without an owner: give it the icon too,
    // once it is on screen. The window system takes every size of the icon as the window is
    // made, which would read and unpack all seven pictures before the first window shows.
    const IconAfterFirstPaint icon(application);
    prepareFileDialogs(workingFile.startupDirectory);
    fonts.wait();
    const int status = runMainWindow(line, workingFile);
    installWindowJournal(nullptr);
    return status;
}

}  // namespace taxi
