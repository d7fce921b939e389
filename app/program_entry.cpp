#include "app/program_entry.h"

#include <QApplication>
#include <QIcon>

#include <filesystem>

#include "app/main_window.h"
#include "files/settings_file.h"
#include "link/qt_serial_backend.h"
#include "link/serial_port.h"
#include "ui/file_dialogs.h"

namespace taxi {

namespace {

std::string currentDirectoryUtf8()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    const std::u8string text = directory.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

int runMainWindow()
{
    MainWindow window;
    if (window.startUp()) window.exec();
    return 0;
}

int runProgram(int argc, char** argv)
{
    // First of all, before any window: the working file and the dialogs' first folder are
    // always in the directory the program was started in.
    startupDirectory = currentDirectoryUtf8();
    QApplication application(argc, argv);
    // The port dialog opens before the main window and without an owner: give it the icon too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/taxiprog/taxiprog_icon.png")));
    setSerialBackend(qtSerialBackend());
    prepareFileDialogs();
    return runMainWindow();
}

}  // namespace taxi
