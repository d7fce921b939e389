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
        // Tests take permissions away; give them back so that everything can go.
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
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
