// The content root and the rules for reaching into it. Every path the game or a template
// names is relative to the root, without extension ("Weapons/Asteroid1"); absolute paths,
// ".." and anything that leads outside the root are refused with a clear error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    static void SetContentRoot(const std::filesystem::path& root);
    static const std::filesystem::path& ContentRoot();

    // The file for `path` + `extension` inside the root, if the path is allowed and the file
    // exists. Refusals and misses are logged once per path; `error` (optional) gets the reason.
    static std::optional<std::filesystem::path> Resolve(std::string_view path, std::string_view extension,
                                                        std::string* error = nullptr);
    // True when the relative path is acceptable at all (no absolute, no "..", no empties).
    static bool IsSafeRelativePath(std::string_view path);

    // Text of a text resource: tries ".csv", ".txt", ".json" and the bare name, in that order.
    // Empty when there is none.
    static std::string LoadText(std::string_view path);
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);
};

}  // namespace engine
