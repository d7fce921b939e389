// A fresh folder for one test (TemporaryFolder), and one that is the start-up directory of the
// working file record it holds (WorkingFolder), so the working file "dRk.cfG" the code under test
// reads and writes through that record is the test's own.
//
//     taxi::test::WorkingFolder folder;
//     folder.writeWorkingFile("[COMMON]\r\nPULS=900\r\n");       // what the start-up load reads
//     loadSettingsOrReset(block, report, folder.working);
//
// The program keeps paths as UTF-8 text (startupDirectory, fileName), so file() gives UTF-8
// too; fsPath() turns such a text into a path for the filesystem and for streams. The folder
// lies in the system's temporary folder, which on Windows is under the user's name: with
// these two, tests hold in a folder named in any script.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "files/settings_file.h"

namespace taxi::test {

inline std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path fsPath(const std::string& utf8Text)
{
    return std::filesystem::path(std::u8string(utf8Text.begin(), utf8Text.end()));
}

inline void writeBytes(const std::string& utf8Path, const std::string& bytes)
{
    std::ofstream out(fsPath(utf8Path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readBytes(const std::string& utf8Path)
{
    std::ifstream in(fsPath(utf8Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder in the system's temporary folder, removed with everything in it when the
// object goes, even what a test made unreadable.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("taxiprog-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TemporaryFolder()
    {
        // Tests take permissions away; give them back so that everything can go.
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The file of this UTF-8 name (it may hold "/") in the folder, as UTF-8.
    std::string file(const std::string& name) const { return utf8(path_) + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const { writeBytes(file(name), bytes); }
    std::string read(const std::string& name) const { return readBytes(file(name)); }

private:
    std::filesystem::path path_;
};

// The user's data folder, where rescue copies go, made a folder of the test's own while the
// object lives: $XDG_DATA_HOME, or on Windows %LOCALAPPDATA%.
class DataFolderHere {
public:
    explicit DataFolderHere(const std::filesystem::path& folder)
    {
#ifdef _WIN32
        if (const wchar_t* value = ::_wgetenv(VARIABLE)) previous_ = value;
        had_ = ::_wgetenv(VARIABLE) != nullptr;
        ::_wputenv_s(VARIABLE, folder.c_str());
#else
        if (const char* value = std::getenv(VARIABLE)) previous_ = value;
        had_ = std::getenv(VARIABLE) != nullptr;
        ::setenv(VARIABLE, folder.c_str(), 1);
#endif
    }
    ~DataFolderHere()
    {
#ifdef _WIN32
        ::_wputenv_s(VARIABLE, had_ ? previous_.c_str() : L"");
#else
        if (had_)
            ::setenv(VARIABLE, previous_.c_str(), 1);
        else
            ::unsetenv(VARIABLE);
#endif
    }
    DataFolderHere(const DataFolderHere&) = delete;
    DataFolderHere& operator=(const DataFolderHere&) = delete;

private:
#ifdef _WIN32
    static constexpr const wchar_t* VARIABLE = L"LOCALAPPDATA";
    std::wstring previous_;
#else
    static constexpr const char* VARIABLE = "XDG_DATA_HOME";
    std::string previous_;
#endif
    bool had_ = false;
};

// A temporary folder that is the start-up directory of its working file record, with the user's
// data folder in it ("data") while the object lives, so that a rescue copy a test makes is the
// test's own.
class WorkingFolder : public TemporaryFolder {
public:
    WorkingFolder() : data_(path() / "data") {}

    // The record the code under test is handed as the program's entry hands its own.
    taxi::WorkingFile working{utf8(path())};

    std::string workingFile() const { return file(taxi::WORKING_FILE_NAME); }

    // Writes the working file with exactly these bytes.
    void writeWorkingFile(const std::string& bytes) const { writeBytes(workingFile(), bytes); }

    // The folder where rescue copies go while the object lives (made by the first of them).
    std::filesystem::path rescueFolder() const { return path() / "data" / "taxiprog"; }

private:
    DataFolderHere data_;
};

}  // namespace taxi::test
