#include "app/program_entry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/exit_requests.h"
#include "app/main_window.h"
#include "app/program_exit.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/settings_file.h"
#include "link/default_serial_backend.h"
#include "link/line_trace.h"
#include "link/port_names.h"
#include "link/serial_port.h"
#include "link/trace_start.h"
#include "ui/file_dialogs.h"

namespace taxi {

namespace {

// The platform's serial backend. Where it lists the system's serial devices (Qt SerialPort),
// the first list is made on a second thread while the application starts: making it takes
// about as long as the rest of the way to the port dialog, whose probe needs it. Every later
// list is made when asked for.
SerialBackend backendListingAhead()
{
    SerialBackend backend = defaultSerialBackend();
    if (!backend.listPorts) return backend;
    auto first =
        std::make_shared<std::future<std::vector<ListedPort>>>(std::async(std::launch::async, backend.listPorts));
    backend.listPorts = [list = backend.listPorts, first] {
        if (first->valid()) return first->get();
        return list();
    };
    return backend;
}

// The devices the working file's [PORTS] names, read again at every open, so an edit of the file
// counts from the next open on.
void namePortsFromWorkingFile()
{
    setPortNames([] { return readPortsSection(workingFilePath(), MAX_PORT_NUMBER); });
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
int runMainWindow()
{
    const std::unique_ptr<MainWindow> window = startMainWindow();
    if (!window) return 0;
    window->exec();
    return window->exitStatus();
}

}  // namespace

int runProgram(int argc, char** argv)
{
    // First of all, before any window: the working file and the dialogs' first folder are
    // always in the directory the program was started in.
    startupDirectory = currentDirectoryUtf8();
#ifndef _WIN32
    // A save past the file-size limit fails with its reason and goes to the rescue copy; left to
    // its default, the signal would end the program there and lose the edits.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    namePortsFromWorkingFile();
    startLineTrace(pathFromEnvironment(LINE_TRACE_VARIABLE));
    setSerialBackend(backendListingAhead());
    QApplication application(argc, argv);
    // A signal or the end of the session leaves by the close box's way, from the port dialog on.
    watchExitRequests(application, endProgramAsAtCloseBox);
    QTranslator russianQtTexts;
    installRussianQtTexts(application, russianQtTexts);
    // The port dialog opens before the main window and without an owner: give it the icon too.
    QApplication::setWindowIcon(programIcon());
    prepareFileDialogs(startupDirectory);
    return runMainWindow();
}

}  // namespace taxi
