#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/file.h>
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

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value, std::less<>>;
using Unreadable = std::map<std::string, nlohmann::json, std::less<>>;

// Settings are a few keys and the configuration record; a file far above this is damage,
// and rewriting it whole on every change would stall the game.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

struct Store {
    std::optional<fs::path> directory;
    Values values;
    Unreadable unreadable;     // stored values of no kind we read: written back as they were
    bool loaded = false;
    bool unsaved = false;      // memory holds values the disk does not
    bool writeFailing = false; // the last write failed (logged once until one succeeds)
    bool keepOff = false;      // prefs.json could not be set aside: never write over it
    // The advisory lock on the data directory: one game writes its settings at a time.
    int lockFd = -1;
    fs::path lockedDirectory;
    bool readOnly = false;     // another game holds the lock: this run does not write back
};

Store& S() {
    static Store s;
    return s;
}

std::string ErrnoText() { return std::strerror(errno); }

// Reads one stored value; false when it is of no kind the store holds.
bool DecodeValue(const nlohmann::json& v, Value& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(n);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
    } else if (v.is_string()) {
        out = v.get<std::string>();
    } else {
        return false;
    }
    return true;
}

// Null when the document is not a prefs file at all (not JSON, not an object). A value of
// no stored kind costs only itself: it lands in `unreadable`, the others are kept.
std::optional<Values> Decode(const std::string& text, const std::string& source, Unreadable& unreadable, std::string& why) {
    auto j = JsonReader::Parse(text, source, why);
    if (!j) {
        why = why.substr(std::min(why.size(), source.size() + 2));  // the caller names the file
        return std::nullopt;
    }
    if (!j->is_object()) return why = "expected an object of keys", std::nullopt;
    Values out;
    for (auto& [key, v] : j->items()) {
        Value value;
        if (DecodeValue(v, value))
            out.emplace(key, std::move(value));
        else
            unreadable.emplace(key, std::move(v));
    }
    return out;
}

std::string Encode(const Values& values, const Unreadable& unreadable) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, v] : unreadable) j[key] = v;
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

bool IsTemporaryName(const std::string& name) {
    // "prefs.json.tmp" from older builds, "prefs.json.<pid>.tmp" from this one.
    return name.rfind("prefs.json.", 0) == 0 && name.size() >= 14 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
           name.find(".corrupt-") == std::string::npos;
}

// Temporary files of a write that was killed half-way. Only the lock holder removes them:
// another game's may still be in flight.
void RemoveStaleTemporaries(const fs::path& directory) {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsTemporaryName(name)) ::unlink(it->path().c_str());  // a planted link goes, its target stays
    }
}

void Unlock() {
    Store& s = S();
    if (s.lockFd >= 0) ::close(s.lockFd);  // closing the descriptor releases the lock
    s.lockFd = -1;
    s.lockedDirectory.clear();
    s.readOnly = false;
}

// Takes the data directory's advisory lock (once per directory). Without it this run keeps
// its settings in memory only, and says so once.
void Lock(const fs::path& directory) {
    Store& s = S();
    if (s.lockFd >= 0 && s.lockedDirectory == directory) return;
    if (s.readOnly && s.lockedDirectory == directory) return;
    Unlock();
    s.lockedDirectory = directory;
    const fs::path file = directory / "prefs.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        s.lockFd = fd;
        return;
    }
    const bool held = fd >= 0 && errno == EWOULDBLOCK;
    const std::string why = held ? "another game is using this folder" : "cannot lock " + file.string() + ": " + ErrnoText();
    if (fd >= 0) ::close(fd);
    s.readOnly = true;
    Log::Warn("{}: {}; settings changed in this run will not be stored", directory.string(), why);
}

void Load() {
    Store& s = S();
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    s.unreadable.clear();
    s.unsaved = false;
    s.keepOff = false;
    const fs::path file = PlayerPrefs::FilePath();
    std::error_code ec;
    if (fs::is_directory(file.parent_path(), ec)) {
        Lock(file.parent_path());
        if (!S().readOnly) RemoveStaleTemporaries(file.parent_path());
    }
    if (!fs::exists(file, ec)) return;  // a fresh installation
    std::string why;
    std::optional<std::string> text;
    if (fs::is_regular_file(file, ec)) {
        const std::uintmax_t size = fs::file_size(file, ec);
        if (!ec && size > kMaxFileBytes)
            why = "too large for a settings file (" + std::to_string(size) + " bytes)";
        else
            text = Resources::ReadFile(file);
    }
    if (!text) {
        if (why.empty()) why = "cannot be read";
    } else if (auto decoded = Decode(*text, file.string(), s.unreadable, why)) {
        s.values = std::move(*decoded);
        if (!s.unreadable.empty()) {
            std::string keys;
            for (const auto& [key, v] : s.unreadable) {
                if (keys.size() > 200) {
                    keys += ", ...";
                    break;
                }
                keys += (keys.empty() ? "'" : ", '") + key.substr(0, 40) + "'";
            }
            Log::Warn("{}: {} ignored: not an integer, a number or a text (kept in the file as they are)", file.string(), keys);
        }
        return;
    }
    s.unreadable.clear();
    if (s.readOnly) {
        // Another game owns the folder: leave its file alone and run on defaults.
        Log::Error("{}: {}; this run starts with default settings", file.string(), why);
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
    // A name of this process's own, created fresh: never a file or link that was there before.
    const fs::path tmp = file.string() + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {  // left by a killed process that had our pid
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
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
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!ec) Lock(file.parent_path());
    if (s.readOnly) {
        s.unsaved = true;
        return false;
    }
    std::string why;
    if (!WriteDurably(file, Encode(s.values, s.unreadable), why)) {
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
    if (it != s.values.end() && it->second == v && !s.unsaved) return;
    // A value that would make the file too large to load again is refused, not stored.
    Values next = s.values;
    next[std::string(key)] = v;
    Unreadable rest = s.unreadable;
    rest.erase(std::string(key));
    if (Encode(next, rest).size() > kMaxFileBytes) {
        Log::Warn("prefs: '{}' not stored: the settings file would grow past {} bytes", key.substr(0, 40), kMaxFileBytes);
        return;
    }
    s.values = std::move(next);
    s.unreadable = std::move(rest);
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
    if (s.lockedDirectory != directory) Unlock();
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
    return S().values.find(key) != S().values.end() || S().unreadable.find(key) != S().unreadable.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Load();
    auto& values = S().values;
    auto& unreadable = S().unreadable;
    auto it = values.find(key);
    auto odd = unreadable.find(key);
    if (it == values.end() && odd == unreadable.end()) return;
    if (it != values.end()) values.erase(it);
    if (odd != unreadable.end()) unreadable.erase(odd);
    Flush();
}

void PlayerPrefs::DeleteAll() {
    Load();
    S().values.clear();
    S().unreadable.clear();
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
