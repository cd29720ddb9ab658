/*
 * Creates a new file named after a local time, trying numbered names until one is free, and hands
 * the open handle and its path to the caller. Failures come back as a null handle with a message.
 */
#include "engine/platform/FreshFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace engine {

namespace fs = std::filesystem;

FreshFile CreateFreshFile(const fs::path& into, std::string_view extension, std::time_t when, std::string* error) {
    const fs::path folder = into.empty() ? fs::path(".") : into;
    auto fail = [&](const fs::path& about, std::string_view why) {
        if (error) *error = fmt::format("'{}' {}", about.string(), why);
        return FreshFile{};
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) return fail(folder, "is not a folder and cannot be made one");
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "ruinbox-%Y%m%d-%H%M%S", &local);
    // The first try has no number, so the names end in "", "-2", "-3" and so on up to "-999".
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? fmt::format("{}{}", stamp, extension) : fmt::format("{}-{}{}", stamp, n, extension);
        const fs::path path = folder / name;
        // "x": create the file or fail if it exists, in one step, so no name is ever reused.
        FILE* f = std::fopen(path.c_str(), "wbx");
        if (f) return FreshFile{f, path};
        // Only a taken name is worth another number; an error such as a missing permission would
        // repeat for each one.
        if (errno != EEXIST) return fail(path, fmt::format("cannot be created: {}", std::strerror(errno)));
    }
    return fail(folder, "already holds 999 files of this second");
}

}  // namespace engine
