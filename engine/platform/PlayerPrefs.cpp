#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::optional<fs::path> directory;
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    bool unsaved = false;      // memory holds values the disk does not
    bool writeFailing = false; // the last write failed (logged once until one succeeds)
    bool keepOff = false;      // prefs.json could not be set aside: never write over it
};

Store& S() {
    static Store s;
    return s;
}

std::string ErrnoText() { return std::strerror(errno); }

// Null when the document is not a prefs file: an object of ints, floats and strings.
std::optional<std::map<std::string, Value, std::less<>>> Decode(const std::string& text, std::string& why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return why = "not valid JSON", std::nullopt;
    if (!j.is_object()) return why = "expected an object of keys", std::nullopt;
    std::map<std::string, Value, std::less<>> out;
    for (auto& [key, v] : j.items()) {
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return why = "key '" + key + "': integer out of range", std::nullopt;
            out.emplace(key, static_cast<int>(v.get<uint64_t>()));
        } else if (v.is_number_integer()) {
            const int64_t n = v.get<int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return why = "key '" + key + "': integer out of range", std::nullopt;
            out.emplace(key, static_cast<int>(n));
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
                return why = "key '" + key + "': number out of range", std::nullopt;
            out.emplace(key, static_cast<float>(d));
        } else if (v.is_string()) {
            out.emplace(key, v.get<std::string>());
        } else {
            return why = "key '" + key + "': expected an integer, a number or a text", std::nullopt;
        }
    }
    return out;
}

std::string Encode(const std::map<std::string, Value, std::less<>>& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, v] : values) {
        if (const int* i = std::get_if<int>(&v))
            j[key] = *i;
        else if (const float* f = std::get_if<float>(&v))
            j[key] = static_cast<double>(*f);
        else
            j[key] = std::get<std::string>(v);
    }
    return j.dump(2) + "\n";
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the unreadable file out of the way under a name nothing else uses.
bool SetAside(const fs::path& file, const std::string& why) {
    const std::string base = file.string() + ".corrupt-" + TimeStamp();
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (fs::exists(target, ec) || ec) continue;
        // link() refuses an existing name, so a file that appeared meanwhile is not replaced.
        if (::link(file.c_str(), target.c_str()) == 0) {
            ::unlink(file.c_str());
        } else if (errno != EEXIST) {
            fs::rename(file, target, ec);
            if (ec) break;
        } else {
            continue;
        }
        Log::Error("{}: {}; kept it as {} and started with default settings", file.string(), why, target.string());
        return true;
    }
    Log::Error("{}: {}; it could not be set aside, so settings of this run will not be stored", file.string(), why);
    return false;
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    s.unsaved = false;
    s.keepOff = false;
    const fs::path file = PlayerPrefs::FilePath();
    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // a fresh installation
    std::string why;
    std::optional<std::string> text;
    if (fs::is_regular_file(file, ec)) text = Resources::ReadFile(file);
    if (!text) {
        why = "cannot be read";
    } else if (auto decoded = Decode(*text, why)) {
        s.values = std::move(*decoded);
        return;
    }
    if (!SetAside(file, why)) s.keepOff = true;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Temporary file, fsync, rename over prefs.json, fsync the folder: a crash at any point
// leaves either the old complete file or the new complete one.
bool WriteDurably(const fs::path& file, const std::string& data, std::string& why) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return why = "cannot create the folder: " + ec.message(), false;
    const fs::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return why = "cannot create " + tmp.string() + ": " + ErrnoText(), false;
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!written) why = "cannot write " + tmp.string() + ": " + ErrnoText();
    if (::close(fd) != 0 && written) why = "cannot write " + tmp.string() + ": " + ErrnoText();
    if (!why.empty()) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        why = "cannot replace the file: " + ErrnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool Flush() {
    Store& s = S();
    if (s.keepOff) return false;
    const fs::path file = PlayerPrefs::FilePath();
    std::string why;
    if (!WriteDurably(file, Encode(s.values), why)) {
        s.unsaved = true;
        if (!s.writeFailing) Log::Error("{}: settings not stored: {}", file.string(), why);
        s.writeFailing = true;
        return false;
    }
    s.unsaved = false;
    s.writeFailing = false;
    return true;
}

// The file is UTF-8 JSON: a key or text that is not valid UTF-8 could never be read back.
bool IsUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void Put(std::string_view key, Value v) {
    const std::string* text = std::get_if<std::string>(&v);
    if (!IsUtf8(key) || (text && !IsUtf8(*text))) {
        Log::Warn("prefs: a value was not stored: its key or text is not valid UTF-8");
        return;
    }
    Load();
    Store& s = S();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        if (it->second == v && !s.unsaved) return;
        it->second = std::move(v);
    } else {
        s.values.emplace(std::string(key), std::move(v));
    }
    Flush();
}

template <class T>
const T* Find(std::string_view key) {
    Load();
    auto& values = S().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

fs::path PlayerPrefs::DefaultDataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "ruinbox";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "ruinbox";
    return fs::path("ruinbox-data");
}

void PlayerPrefs::SetDataDirectory(const fs::path& directory) {
    Store& s = S();
    s.directory = directory;
    s.loaded = false;
    s.writeFailing = false;
}

fs::path PlayerPrefs::DataDirectory() {
    Store& s = S();
    return s.directory ? *s.directory : DefaultDataDirectory();
}

fs::path PlayerPrefs::FilePath() { return DataDirectory() / "prefs.json"; }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, value); }

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warn("prefs: '{}' not stored: {} is not a finite number", key, value);
        return;
    }
    Put(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

std::vector<std::pair<std::string, PlayerPrefs::Value>> PlayerPrefs::Entries() {
    Load();
    return {S().values.begin(), S().values.end()};
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Load();
    return S().values.find(key) != S().values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Load();
    auto& values = S().values;
    auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    Flush();
}

void PlayerPrefs::DeleteAll() {
    Load();
    S().values.clear();
    Flush();
}

bool PlayerPrefs::Save() {
    Load();
    Store& s = S();
    if (s.keepOff) return false;
    return s.unsaved ? Flush() : true;
}

void PlayerPrefs::Reload() { S().loaded = false; }

}  // namespace engine
