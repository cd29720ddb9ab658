/*
 * Keeps one configuration record per platform and replaces it as newer sources come in.
 * LoadDefaultConfig sets both records to the built-in values and then to the texts stored in the
 * preferences; UpdateConfig requests a download for each, and Apply puts a valid answer both in
 * memory and in the preferences, where the next LoadDefaultConfig finds it. A source that is
 * absent or refused leaves the record as it was. Call LoadDefaultConfig before UpdateConfig, since
 * it overwrites both records.
 */
#include "game/services/RemoteConfigMgr.h"

#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "game/services/ServerMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"

namespace {

ModelConfigGameServer Defaults(const char* platform, const char* envPrefix) {
    auto unit = [&](const char* kind, const char* envKind) {
        // Prefix and kind are simply joined: "RUINBOX_AD_" and "BANNER_UNIT" give
        // RUINBOX_AD_BANNER_UNIT, beside the settings key units.android.banner.
        const std::string env = std::string(envPrefix) + envKind;
        return engine::Settings::String("ads", std::string("units.") + platform + "." + kind, env.c_str());
    };
    ModelConfigGameServer c;
    c.adnet_show_banner = 1;
    c.adnet_show_inter = 1;
    c.adnet_show_native = 1;
    c.adnet_show_reward = 1;
    c.inter_start = 0;
    c.inter_delay = 60;
    c.adnet_banner = unit("banner", "BANNER_UNIT");
    c.adnet_inter = unit("interstitial", "INTER_UNIT");
    c.adnet_reward = unit("rewarded", "REWARD_UNIT");
    return c;
}

}  // namespace

RemoteConfigMgr::RemoteConfigMgr(GameMgr* gm, ServerMgr* serverMgr) : gameMgr(gm), serverMgr_(serverMgr) {}

ModelConfigGameServer RemoteConfigMgr::DefaultAndroidConfig() { return Defaults("android", "RUINBOX_AD_"); }

ModelConfigGameServer RemoteConfigMgr::DefaultIosConfig() {
    ModelConfigGameServer c = Defaults("ios", "RUINBOX_AD_IOS_");
    c.banner_reload = 60;
    return c;
}

std::string RemoteConfigMgr::ConfigServerUrl() {
    // Trailing slashes are removed below because the download paths begin with one; a base ending
    // in "/" would otherwise give "//Adc".
    std::string url = engine::Settings::String("server", "baseUrl", "RUINBOX_CONFIG_SERVER");
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void RemoteConfigMgr::LoadDefaultConfig() {
    Android_config = DefaultAndroidConfig();
    Ios_config = DefaultIosConfig();
    PrefsMgr* prefs = gameMgr ? gameMgr->prefsMgr.get() : nullptr;
    if (!prefs) return;
    struct Stored {
        std::string text;
        const std::string& key;
        ModelConfigGameServer& record;
    };
    const Stored stored[] = {{prefs->AndroidConfig(), prefs->PrefAndroidConfig, Android_config},
                             {prefs->IOSConfig(), prefs->PrefIOSConfig, Ios_config}};
    for (const Stored& s : stored) {
        // Skipped without a warning, since having nothing stored is normal; an empty text would
        // fail to parse.
        if (s.text.empty()) continue;
        std::string why;
        if (auto parsed = ModelConfigGameServer::FromJson(s.text, &why)) {
            // Here record is a reference, so this writes Android_config or Ios_config itself
            // although s is const. The record is replaced, not merged: a key missing from the
            // stored text ends as 0 or empty, not as the default set above.
            s.record = *parsed;
        } else {
            engine::Log::Warn("Stored configuration \"{}\" ignored ({}); using the defaults", s.key, why);
        }
    }
}

void RemoteConfigMgr::UpdateConfig() {
    Update(Platform::Android, "/Adc/kelvane_android.json");
    Update(Platform::Ios, "/Adc/kelvane_ios.json");
}

void RemoteConfigMgr::Update(Platform platform, const std::string& path) {
    const std::string base = ConfigServerUrl();
    if (base.empty()) {
        engine::Log::Info("No configuration server is set; {} not updated", path);
        return;
    }
    if (!serverMgr_) {
        engine::Log::Warn("No download service; {} not updated", path);
        return;
    }
    // Answers arrive from a routine of the game root, which owns this manager: they never
    // outlive it.
    serverMgr_->DownloadFromURL(base + path, [this, platform, path](HttpRequestCallback result, const std::string& text) {
        // The path is captured by value because the caller's string is a temporary that may be
        // gone when the answer arrives.
        Apply(platform, path, result, text);
    });
}

void RemoteConfigMgr::Apply(Platform platform, const std::string& path, HttpRequestCallback result,
                            const std::string& text) {
    if (result != HttpRequestCallback::Success) return;  // ServerMgr has logged why
    std::string why;
    // Parsed before anything is changed, so a refused text reaches neither the record nor the
    // preferences.
    auto parsed = ModelConfigGameServer::FromJson(text, &why);
    if (!parsed) {
        engine::Log::Warn("Configuration from {} ignored ({}); keeping the current one", path, why);
        return;
    }
    PrefsMgr* prefs = gameMgr ? gameMgr->prefsMgr.get() : nullptr;
    if (platform == Platform::Android) {
        Android_config = *parsed;
        // Stores the text as received, not ToJson's output, so keys this code does not know are
        // kept too. It has just passed FromJson, so the same text will be accepted when it is
        // loaded again.
        if (prefs) prefs->AndroidConfig(text);
    } else {
        Ios_config = *parsed;
        if (prefs) prefs->IOSConfig(text);
    }
}
