// A fresh folder for one test, made the start-up directory while the object lives, so the
// working file that the code under test reads and writes is the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "files/settings_file.h"

namespace taxi::test {

class TempFolder {
public:
    TempFolder() : previous_(startupDirectory)
    {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() / ("taxiprog-files-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
        startupDirectory = path_.string();
    }
    ~TempFolder()
    {
        startupDirectory = previous_;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string workingFile() const { return file(WORKING_FILE_NAME); }

private:
    std::string previous_;
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace taxi::test
