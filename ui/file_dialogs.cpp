#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

#include <memory>

#include "data/device_data.h"

namespace taxi {

FileDialogRecord fileDialogRecord;

namespace {

QStringList nameFilters() { return {QString::fromUtf8(TAXIMETER_FILES_FILTER), QString::fromUtf8(ALL_FILES_FILTER)}; }

// The name proposed: a full path opens in its own folder; a bare name (or the text a read
// from the meter leaves) is proposed in the first folder.
void proposeName(QFileDialog& dialog, const std::string& proposedName)
{
    dialog.setDirectory(QString::fromStdString(fileDialogRecord.initialDirectory));
    const QString name = QString::fromStdString(proposedName);
    if (name.isEmpty()) return;
    const QFileInfo info(name);
    if (info.isAbsolute() && info.absoluteDir().exists())
        dialog.selectFile(info.absoluteFilePath());
    else
        dialog.selectFile(info.fileName());
}

// "*.*" means every file to the operator; Qt's own dialog takes it literally: it hides names
// without a dot and, in the save dialog, turns the extension of the name typed into ".*".
// Whenever that filter is in use, every name is listed and the name typed is kept.
void giveAllFilesItsMeaning(QFileDialog& dialog)
{
    auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto lastName = std::make_shared<QString>();
    if (nameField)
        QObject::connect(nameField, &QLineEdit::textChanged, &dialog, [lastName](const QString& text) {
            if (!text.endsWith(QLatin1String(".*"))) *lastName = text;
        });
    const auto apply = [nameField, model, lastName](const QString& filter) {
        if (filter != QString::fromUtf8(ALL_FILES_FILTER)) return;
        if (model) model->setNameFilters({QStringLiteral("*")});
        if (nameField && nameField->text().endsWith(QLatin1String(".*"))) nameField->setText(*lastName);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, apply);
    apply(dialog.selectedNameFilter());  // the filter chosen in an earlier dialog
}

std::optional<std::string> runFileDialog(QFileDialog::AcceptMode mode, const std::string& proposedName)
{
    QFileDialog dialog(fileDialogRecord.owner);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("openDialog") : QStringLiteral("saveDialog"));
#ifndef Q_OS_WIN
    // Qt's own dialog outside Windows: the same everywhere, and reachable by test tools.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilters());
    dialog.selectNameFilter(fileDialogRecord.selectedFilter);
    if (dialog.testOption(QFileDialog::DontUseNativeDialog)) giveAllFilesItsMeaning(dialog);
    dialog.setDefaultSuffix(QString::fromUtf8(DEFAULT_SUFFIX));
    proposeName(dialog, proposedName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    fileDialogRecord.selectedFilter = dialog.selectedNameFilter();
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    const QString path = QDir::toNativeSeparators(chosen.front());
    // fileName holds at most 499 characters; a longer path does not fit and counts as cancelled.
    if (path.toUcs4().size() > qsizetype(FILE_NAME_CAPACITY)) return std::nullopt;
    return path.toStdString();
}

}  // namespace

void prepareFileDialogs(const std::string& firstFolder)
{
    fileDialogRecord = {};
    fileDialogRecord.initialDirectory = firstFolder;
    fileDialogRecord.selectedFilter = QString::fromUtf8(TAXIMETER_FILES_FILTER);
}

std::optional<std::string> chooseFileToOpen(const std::string& proposedName)
{
    return runFileDialog(QFileDialog::AcceptOpen, proposedName);
}

std::optional<std::string> chooseFileToSave(const std::string& proposedName)
{
    return runFileDialog(QFileDialog::AcceptSave, proposedName);
}

}  // namespace taxi
