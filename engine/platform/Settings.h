// Per-installation settings: small JSON files under content/Settings/ ("ads", "server")
// whose values an environment variable can override, so a deployment supplies its own
// keys and addresses without touching the content.
//
//   std::string url = engine::Settings::String("server", "baseUrl", "RUINBOX_CONFIG_SERVER");
//   double t = engine::Settings::Number("server", "timeoutSeconds", 10);
//
// Keys may name nested members with dots ("units.android.banner"). A file that is missing
// or is not a JSON object yields the fallbacks (logged once per file); a value of another
// type than asked for yields the fallback too. Environment overrides apply to strings only
// and only when set and non-empty. Values are never logged: some of them are secrets.
// Main thread only; files are read once and cached until Reload.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static std::string String(std::string_view file, std::string_view key, const char* envOverride = nullptr,
                              std::string_view fallback = {});
    static double Number(std::string_view file, std::string_view key, double fallback);
    // Forgets cached files (tests, or after the content folder changed).
    static void Reload();
};

}  // namespace engine
