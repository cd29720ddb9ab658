/*
 * Turns relative resource names into files under one content root and reads them. A name is first
 * checked as text, then Resolve follows links on disk and compares the real location with the real
 * root. LoadText builds on both and tries several extensions. Failures come back as empty results
 * with a logged warning, not as exceptions from the path checks.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Until SetContentRoot is called this is a relative path, so it depends on the working directory.
fs::path& Root() {
    static fs::path root = fs::path("content");
    return root;
}
}  // namespace

void Resources::SetContentRoot(const fs::path& root) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(root, ec);
    // If the path cannot be normalised it is kept as given; Resolve canonicalises the root again
    // on each call.
    Root() = ec ? root : canonical;
}

const fs::path& Resources::ContentRoot() { return Root(); }

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.size() > 1024) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // drive letters
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash is seen as an empty last part: "a/"
    // is refused at start 2.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, std::string_view extension, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<fs::path> {
        Log::WarnOnce("resource:" + std::string(path) + std::string(extension), "resource '{}': {}", path, why);
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!IsSafeRelativePath(path)) return fail("refused: paths must stay inside the content folder");
    const fs::path file = Root() / (std::string(path) + std::string(extension));
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("not found");
    // Links must not lead out of the content folder either.
    const fs::path real = fs::canonical(file, ec);
    if (ec) return fail("cannot be read");
    const fs::path root = fs::canonical(Root(), ec);
    if (ec) return fail("content folder missing");
    // Comparing whole components matters: with root /data/content, a file in /data/content2 fails
    // at the third component, though a plain string prefix test would accept it.
    auto r = root.begin();
    auto f = real.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == real.end() || *r != *f) return fail("refused: leads outside the content folder");
    return real;
}

std::optional<std::string> Resources::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string; only a file that cannot be opened gives nullopt.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Resources::LoadText(std::string_view path) {
    if (!IsSafeRelativePath(path)) {
        Log::WarnOnce("text:" + std::string(path), "text resource '{}': refused: paths must stay inside the content folder", path);
        return {};
    }
    for (std::string_view ext : {".csv", ".txt", ".json", ""}) {
        std::error_code ec;
        // Probing first keeps Resolve from logging a miss for each extension that is merely
        // absent.
        if (!fs::is_regular_file(Root() / (std::string(path) + std::string(ext)), ec)) continue;
        if (auto file = Resolve(path, ext))
            if (auto text = ReadFile(*file)) return *text;
    }
    Log::WarnOnce("text:" + std::string(path), "text resource '{}' not found", path);
    return {};
}

}  // namespace engine
