// Renames an object in a copied content file, the way a content author's rename would break
// a look-up by name:
//
//   ASSERT_TRUE(RenameInContent(copy / "Scenes" / "Astrivex.json", "containCam", "containCam_old"));
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Renames the first object called `from`; false when the file has none.
inline bool RenameInContent(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text;
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    const std::string key = "\"name\": \"" + from + "\"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return false;
    text.replace(at, key.size(), "\"name\": \"" + to + "\"");
    std::ofstream(file) << text;
    return true;
}
