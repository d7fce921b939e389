// A fresh folder for one test, made the start-up directory while the object lives, so the
// working file "dRk.cfG" the code under test reads and writes is the test's own.
//
//     taxi::test::WorkingFolder folder;
//     folder.mapPorts({{1, "/tmp/x/meter"}});   // [PORTS] COM1=/tmp/x/meter
//     taxi::openPort(1);                        // opens /tmp/x/meter
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "files/settings_file.h"

namespace taxi::test {

class WorkingFolder {
public:
    WorkingFolder() : previous_(taxi::startupDirectory) {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("taxiprog-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
        taxi::startupDirectory = path_.string();
    }
    ~WorkingFolder() {
        taxi::startupDirectory = previous_;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string workingFile() const { return file(taxi::WORKING_FILE_NAME); }

    // Writes the working file with exactly these bytes.
    void writeWorkingFile(const std::string& bytes) const {
        std::ofstream out(workingFile(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Writes a working file that holds only a [PORTS] section mapping port numbers to devices.
    void mapPorts(const std::map<int, std::string>& devices) const {
        std::string text = "[PORTS]\r\n";
        for (const auto& [n, device] : devices) text += "COM" + std::to_string(n) + "=" + device + "\r\n";
        writeWorkingFile(text);
    }

private:
    std::string previous_;
    std::filesystem::path path_;
};

}  // namespace taxi::test
