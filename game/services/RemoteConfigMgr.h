// The configuration record in force (Android_config) and the one of the other platform
// (Ios_config). LoadDefaultConfig fills both with the built-in defaults and then with the
// texts stored by the last successful update; UpdateConfig downloads fresh texts from the
// configuration server and stores them for the next run.
//
//   remoteConfigMgr.LoadDefaultConfig();                       // once, at start-up
//   if (remoteConfigMgr.GetConfigPlatform().adnet_show_inter == 1) ...
//
// The server's base address comes from content/Settings/server.json ("baseUrl") or the
// environment variable RUINBOX_CONFIG_SERVER; without one, updates change nothing. A text
// that does not parse never replaces a record or a stored text.
#pragma once

#include <memory>
#include <string>

#include "game/services/HttpRequestCallback.h"
#include "game/services/ModelConfigGameServer.h"

class GameMgr;
class ServerMgr;

class RemoteConfigMgr {
public:
    RemoteConfigMgr(GameMgr* gameMgr, ServerMgr* serverMgr);

    void LoadDefaultConfig();
    ModelConfigGameServer& GetConfigPlatform() { return Android_config; }
    void UpdateConfig();

    // The built-in records. Their unit identifiers come from content/Settings/ads.json
    // ("units.android.*", "units.ios.*"), overridden by RUINBOX_AD_BANNER_UNIT,
    // RUINBOX_AD_INTER_UNIT, RUINBOX_AD_REWARD_UNIT and RUINBOX_AD_IOS_... for the second.
    static ModelConfigGameServer DefaultAndroidConfig();
    static ModelConfigGameServer DefaultIosConfig();
    static std::string ConfigServerUrl();

    GameMgr* gameMgr = nullptr;
    ModelConfigGameServer Ios_config;
    ModelConfigGameServer Android_config;

private:
    enum class Platform { Android, Ios };
    void Update(Platform platform, const std::string& path);
    void Apply(Platform platform, const std::string& path, HttpRequestCallback result, const std::string& text);

    ServerMgr* serverMgr_ = nullptr;
};
