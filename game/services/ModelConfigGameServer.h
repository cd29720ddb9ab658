// The configuration record that switches the ad kinds on and off and sets the minimum time
// between interstitials; stored and downloaded as JSON with one key per field.
//
//   std::string why;
//   if (auto cfg = ModelConfigGameServer::FromJson(text, &why)) use(*cfg);
//
// A text fills a fresh record with the keys it has: a missing key leaves its field 0 or
// empty (not the built-in default), unknown keys are ignored. A text that is not a JSON
// object, or holds a known key with a value of the wrong type, is refused as a whole, so
// the caller keeps the record it has.
#pragma once

#include <optional>
#include <string>

class ModelConfigGameServer {
public:
    static std::optional<ModelConfigGameServer> FromJson(const std::string& text, std::string* error = nullptr);
    std::string ToJson() const;

    std::string version_name;
    int version_code = 0;
    int adnet_show_banner = 0;
    int adnet_show_inter = 0;
    int adnet_show_native = 0;
    int adnet_show_reward = 0;
    int inter_start = 0;
    int inter_delay = 0;             // seconds of game time between two interstitials
    std::string adnet_banner;
    std::string adnet_inter;
    std::string adnet_native;
    std::string adnet_reward;
    std::string adnet_account;
    std::string product;
    int update_mode = 0;
    std::string update_tile;
    std::string update_message;
    std::string update_action;
    std::string update_link;
    int update_is_ads = 0;
    int banner_reload = 0;
    int event_inter_play = 0;

    bool operator==(const ModelConfigGameServer&) const = default;
};
