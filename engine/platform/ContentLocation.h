// Where the game's content folder is. An explicit folder wins (the --content flag, then the
// RUINBOX_CONTENT variable); else the folder installed beside the executable
// (<prefix>/share/ruinbox for <prefix>/bin/ruinbox), so an installed game runs from any
// working folder and after its source tree is gone; else the source tree it was built from.
//
//   ContentSearch search{flag, std::getenv("RUINBOX_CONTENT"), "../share/ruinbox", RUINBOX_CONTENT_DIR};
//   Resources::SetContentRoot(FindContent(search).folder);
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct ContentSearch {
    std::string flag;                 // --content; empty when not given
    std::string environment;          // RUINBOX_CONTENT; empty when unset
    std::string besideExecutable;     // relative to the executable's folder
    std::string builtIn;              // the source tree's content folder
    std::filesystem::path executableFolder;  // empty: the running executable's folder
};

struct ContentFound {
    std::filesystem::path folder;
    const char* how = "";  // "--content", "RUINBOX_CONTENT", "installed", "source tree"
};

// A folder beside the executable counts only when it holds Settings/layers.json, so a stray
// share/ruinbox without content does not hide the source tree.
ContentFound FindContent(const ContentSearch& search);

// The folder of the running executable (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path ExecutableFolder();

}  // namespace engine
