// Settings that survive between runs: typed keys (int, float, string) kept in "prefs.json"
// under the data directory ($XDG_DATA_HOME/ruinbox, else ~/.local/share/ruinbox, or what
// SetDataDirectory / --data-dir says).
//
//   engine::PlayerPrefs::SetInt("SoundOn", 0);            // on disk when this returns
//   int on = engine::PlayerPrefs::GetInt("SoundOn", 1);   // 0
//
// Every write goes to a temporary file of this process's own in the same folder (created
// fresh, never through a link), is flushed to the disk and then renamed over prefs.json, so
// a crash at any moment leaves the old file or the new one. One game at a time writes a
// folder: the first takes an advisory lock ("prefs.lock") and clears temporary files a
// killed run left; a second one reads the settings, keeps its changes in memory only and
// says so once.
//
// A value stored under another type reads as the caller's default. A stored value of no
// kind the store holds (true, a list, a number out of range) is ignored with one log line
// and written back untouched. A file that cannot be read as prefs at all (not JSON, not an
// object, larger than a settings file can be) is moved aside to "prefs.json.corrupt-<time>"
// (never overwritten, never deleted), logged once, and the run goes on with defaults; a
// value that would grow the file past that size is refused. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class PlayerPrefs {
public:
    // Switches to another folder; the next access reads that folder's file.
    static void SetDataDirectory(const std::filesystem::path& directory);
    static std::filesystem::path DataDirectory();
    static std::filesystem::path FilePath();
    // The folder used when none was set: $XDG_DATA_HOME/ruinbox or ~/.local/share/ruinbox.
    static std::filesystem::path DefaultDataDirectory();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    // Non-finite values are refused: the file format has no way to hold them.
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    using Value = std::variant<int, float, std::string>;
    // Every stored key with its value, in key order (reports and the debug overlay).
    static std::vector<std::pair<std::string, Value>> Entries();

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the file if a previous write failed; true when the disk holds every value.
    static bool Save();
    // Forgets what is in memory; the next access reads the file again (a new run, in tests).
    static void Reload();
};

}  // namespace engine
