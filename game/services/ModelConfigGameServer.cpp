/*
 * Reads and writes the configuration record through one table, kFields, which pairs each JSON key
 * with a pointer to the member it fills. FromJson and ToJson both walk that table, so a field
 * missing from it would be neither read nor written. FromJson works on a local record and returns
 * it only when each known key present has a fitting value, which is what makes a refusal leave
 * nothing half filled.
 */
#include "game/services/ModelConfigGameServer.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/JsonReader.h"

namespace {

using Member = std::variant<int ModelConfigGameServer::*, std::string ModelConfigGameServer::*>;

// The alternative held by member decides which JSON type the key accepts. A third member type
// would need its own branch in FromJson, whose else assumes a string.
struct Field {
    const char* key;
    Member member;
};

// In the record's order, which is also the order written out.
const Field kFields[] = {
    {"version_name", &ModelConfigGameServer::version_name},
    {"version_code", &ModelConfigGameServer::version_code},
    {"adnet_show_banner", &ModelConfigGameServer::adnet_show_banner},
    {"adnet_show_inter", &ModelConfigGameServer::adnet_show_inter},
    {"adnet_show_native", &ModelConfigGameServer::adnet_show_native},
    {"adnet_show_reward", &ModelConfigGameServer::adnet_show_reward},
    {"inter_start", &ModelConfigGameServer::inter_start},
    {"inter_delay", &ModelConfigGameServer::inter_delay},
    {"adnet_banner", &ModelConfigGameServer::adnet_banner},
    {"adnet_inter", &ModelConfigGameServer::adnet_inter},
    {"adnet_native", &ModelConfigGameServer::adnet_native},
    {"adnet_reward", &ModelConfigGameServer::adnet_reward},
    {"adnet_account", &ModelConfigGameServer::adnet_account},
    {"product", &ModelConfigGameServer::product},
    {"update_mode", &ModelConfigGameServer::update_mode},
    {"update_tile", &ModelConfigGameServer::update_tile},
    {"update_message", &ModelConfigGameServer::update_message},
    {"update_action", &ModelConfigGameServer::update_action},
    {"update_link", &ModelConfigGameServer::update_link},
    {"update_is_ads", &ModelConfigGameServer::update_is_ads},
    {"banner_reload", &ModelConfigGameServer::banner_reload},
    {"event_inter_play", &ModelConfigGameServer::event_inter_play},
};

// The parser keeps non-negative integers as unsigned, so those are compared unsigned first; read
// as int64_t, a huge one could wrap and seem to fit. 2147483647 passes, 2147483648 does not, and
// 1.0 is refused because it is held as floating point.
bool FitsInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    if (!v.is_number_integer()) return false;
    const int64_t n = v.get<int64_t>();
    return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

}  // namespace

std::optional<ModelConfigGameServer> ModelConfigGameServer::FromJson(const std::string& text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<ModelConfigGameServer> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const auto parsed = engine::JsonReader::Parse(text, "configuration record", why);
    if (!parsed) return fail(why);
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("not a JSON object");
    ModelConfigGameServer record;
    for (const Field& f : kFields) {
        auto it = j.find(f.key);
        if (it == j.end()) continue;
        const nlohmann::json& v = *it;
        if (auto* m = std::get_if<int ModelConfigGameServer::*>(&f.member)) {
            if (!FitsInt(v)) return fail(std::string("\"") + f.key + "\" is not a whole number");
            // FitsInt has to come first: get<int> converts any number silently, so 2.7 would
            // arrive as 2.
            record.*(*m) = v.get<int>();
        } else {
            if (!v.is_string()) return fail(std::string("\"") + f.key + "\" is not a text");
            record.*std::get<std::string ModelConfigGameServer::*>(f.member) = v.get<std::string>();
        }
    }
    return record;
}

std::string ModelConfigGameServer::ToJson() const {
    // The ordered variant keeps the order of insertion; plain nlohmann::json would sort the keys.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const Field& f : kFields) {
        std::visit([&](auto m) { j[f.key] = this->*m; }, f.member);
    }
    // An indent of -1 puts everything on one line. The replace handler substitutes invalid UTF-8
    // in a text field, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
