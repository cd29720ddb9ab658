/*
 * Picks the content folder by trying candidates in order of precedence and names the rule that
 * chose it. Only the installed folder is checked on disk; the others are returned as given.
 */
#include "engine/platform/ContentLocation.h"

#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

ContentFound FindContent(const ContentSearch& s) {
    if (!s.flag.empty()) return {s.flag, "--content"};
    if (!s.environment.empty()) return {s.environment, "RUINBOX_CONTENT"};
    if (!s.besideExecutable.empty()) {
        const fs::path base = s.executableFolder.empty() ? ExecutableFolder() : s.executableFolder;
        if (!base.empty()) {
            std::error_code ec;
            // Resolved as text: "/usr/bin" and "../share/ruinbox" give "/usr/share/ruinbox".
            const fs::path beside = (base / s.besideExecutable).lexically_normal();
            if (fs::is_regular_file(beside / "Settings" / "layers.json", ec)) return {beside, "installed"};
        }
    }
    return {s.builtIn, "source tree"};
}

}  // namespace engine
