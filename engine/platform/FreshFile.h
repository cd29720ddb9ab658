// Files the player asks for from inside the game (F12 screenshots, F9 recordings) get fresh
// names in their folder: "ruinbox-20261224-223015.png", then "-2", "-3" within the same
// second. A file that is already there is never replaced, even by a second game writing the
// same folder at the same moment: the name is taken by creating the file exclusively.
//
//   std::string error;
//   FreshFile f = CreateFreshFile(dataDir / "recordings", ".json", std::time(nullptr), &error);
//   if (!f.file) Log::Error("{}", error);
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct FreshFile {
    FILE* file = nullptr;  // open for writing ("wb"); the caller closes it
    std::filesystem::path path;
};

// Makes `folder` (empty: the working folder) when missing and creates a new file there named
// from `when` with `extension` (".png"). On failure `file` is null and `error` says why.
FreshFile CreateFreshFile(const std::filesystem::path& folder, std::string_view extension, std::time_t when,
                          std::string* error);

}  // namespace engine
