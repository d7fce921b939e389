/*
 * Checks the dialogs that choose a file to open or to save, by driving real QFileDialog windows
 * over a temporary folder. The fixture's run() scripts one dialog, notes its settings in seen,
 * lets the test act on it and returns the path chosen, or nothing after a cancel. The document's
 * name in fileName is the input shared by both dialogs, so a test sets it before run(). What one
 * dialog leaves behind for the next, such as the chosen filter, is tested by two runs in one test.
 */
#include "ui/file_dialogs.h"

#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/device_data.h"
#include "tests/support/file_dialog_driving.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "tests/support/working_folder.h"

namespace taxi {
namespace {

using testing::ModalScript;

// The dialog's settings, copied while it is open, since the checks come after it has closed.
struct SeenDialog {
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    QStringList filters;
    QString selectedFilter;
    QString defaultSuffix;
    QString directory;
    bool confirmsOverwrite;
};

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { prepareFileDialogs(test::utf8(folder.path())); }

    // Runs one dialog: notes it, then `act` on it (accept or reject).
    std::optional<std::string> run(bool open, std::function<void(QFileDialog*)> act)
    {
        ModalScript script(5000);
        script.on([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* dialog = static_cast<QFileDialog*>(w);
                      // Noted before act runs: act may change the filter or the folder, and seen
                      // must hold what the operator is first shown.
                      seen = {dialog->acceptMode(),
                              dialog->fileMode(),
                              dialog->nameFilters(),
                              dialog->selectedNameFilter(),
                              dialog->defaultSuffix(),
                              QDir(dialog->directory()).absolutePath(),
                              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
                      act(dialog);
                  });
        // Blocks in the dialog's own loop; the step scripted above runs inside it and has to close
        // the dialog.
        auto result = open ? chooseFileToOpen(fileName) : chooseFileToSave(fileName);
        EXPECT_TRUE(script.finished());
        return result;
    }

    test::TemporaryFolder folder;  // the first folder
    std::string fileName;          // the document's, proposed by the dialogs
    SeenDialog seen{};
};

TEST_F(FileDialogs, OpenNeedsAnExistingFileAndStartsInTheStartupFolder)
{
    // The dialog accepts existing files only, so the file has to be there before its name is
    // entered.
    test::writeBytes(folder.file("a.dRk"), "[COMMON]\r\n");
    const auto chosen = run(true, [&](QFileDialog* d) { testing::enterFileName(d, folder.file("a.dRk")); });
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.filters, (QStringList{"Taximeter files (*.dRk)", "All files (*.*)"}));
    EXPECT_EQ(seen.selectedFilter, QStringLiteral("Taximeter files (*.dRk)"));
    EXPECT_EQ(seen.defaultSuffix, QStringLiteral("dRk"));
    // Both sides go through QDir::absolutePath, so that the spelling of the path makes no
    // difference.
    EXPECT_EQ(seen.directory, QDir(QString::fromStdString(test::utf8(folder.path()))).absolutePath());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.file("a.dRk"));
}

TEST_F(FileDialogs, SaveProposesTheNameAfterAReadAndCompletesItsExtension)
{
    // The name has no extension; the path that comes back ends in .dRk, the default suffix.
    fileName = "Считано_из_таксометра";
    const auto chosen = run(false, [](QFileDialog* d) { testing::enterFileName(d); });
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_FALSE(seen.confirmsOverwrite);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, folder.file("Считано_из_таксометра.dRk"));
}

TEST_F(FileDialogs, AFullPathOpensInItsFolderAndTheChosenFilterCarriesOver)
{
    std::filesystem::create_directory(folder.path() / "other");
    // A full path rather than a bare name: its folder, not the startup folder, is where the dialog
    // must open.
    fileName = folder.file("other/b.dRk");
    QStringList listedPatterns;
    const auto saved = run(false, [&](QFileDialog* d) {
        // The dialog has to be ready before the key press, or the filter change could come too
        // early.
        EXPECT_TRUE(testing::waitUntilReadyForTyping(d));
        auto* filters = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QTest::keyClick(filters, Qt::Key_Down);  // the operator picks "All files (*.*)"
        listedPatterns = d->findChild<QFileSystemModel*>()->nameFilters();
        testing::enterFileName(d);
    });
    EXPECT_EQ(listedPatterns, QStringList{"*"});  // names without a dot are listed too
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, folder.file("other/b.dRk"));
    EXPECT_EQ(seen.directory, QString::fromStdString(folder.file("other")));

    // Rejected, so nothing is returned; the run serves to see which filter the next dialog starts
    // with.
    const auto second = run(true, [](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(second);
    EXPECT_EQ(seen.selectedFilter, QStringLiteral("All files (*.*)"));
}

// The folder is still being listed (in the dialog's own thread) when the operator types a new
// name and presses Enter: the name typed is the one saved, never the file proposed.
TEST_F(FileDialogs, ANameTypedWhileTheFolderIsStillListedIsTheOneSaved)
{
    const std::filesystem::path crowded = folder.path() / "crowded";
    std::filesystem::create_directory(crowded);
    // So many files keep the listing busy while the name is being typed.
    for (int i = 0; i < 4000; ++i) test::writeBytes(test::utf8(crowded / ("f" + std::to_string(i) + ".dRk")), "");
    test::writeBytes(test::utf8(crowded / "a.dRk"), "[COMMON]\r\n");
    // The proposed file exists, so if the typed name were lost the result would be a.dRk and the
    // comparison below would fail.
    fileName = test::utf8(crowded / "a.dRk");
    const auto saved = run(false, [](QFileDialog* d) { testing::enterFileName(d, "b.dRk"); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, test::utf8(crowded / "b.dRk"));
}

}  // namespace
}  // namespace taxi
