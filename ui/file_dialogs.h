// The open and save dialogs of the "Из файла..." and "В файл..." commands. One record
// serves both for the whole run: what one dialog leaves (the chosen file, the chosen filter)
// the next dialog of either kind starts from.
#pragma once

#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace taxi {

inline constexpr const char* TAXIMETER_FILES_FILTER = "Taximeter files (*.dRk)";
inline constexpr const char* ALL_FILES_FILTER = "All files (*.*)";
inline constexpr const char* DEFAULT_SUFFIX = "dRk";

struct FileDialogRecord {
    QWidget* owner = nullptr;      // the main window, set at its start-up
    std::string initialDirectory;  // the first folder: the start-up directory
    QString selectedFilter;        // the filter last chosen
};

extern FileDialogRecord fileDialogRecord;

// Program start: no owner yet, firstFolder (the start-up directory) as the first folder, the
// first filter chosen.
void prepareFileDialogs(const std::string& firstFolder);

// The open dialog: an existing file must be chosen, proposedName (the document's file name) is
// proposed. The chosen full path (UTF-8), or nothing when cancelled.
std::optional<std::string> chooseFileToOpen(const std::string& proposedName);

// The save dialog: a name typed without an extension gets ".dRk"; an existing file is taken
// without a question. The chosen full path, or nothing when cancelled.
std::optional<std::string> chooseFileToSave(const std::string& proposedName);

}  // namespace taxi
