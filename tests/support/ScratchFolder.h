// A fresh folder under the system's temporary directory for a test's files, removed with
// everything in it when the object goes. Never the player's data folder.
//
//   ScratchFolder scratch("ruinbox-cache");
//   ASSERT_TRUE(scratch.made());
//   Font::SetCacheDirectory(scratch.path());
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
