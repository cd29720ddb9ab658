#include "game/services/ServerMgr.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "game/shell/GameMgr.h"

namespace {

// Plain http would let anyone on the way rewrite what we download; it is allowed only to
// this machine (local servers in development and tests).
bool IsAllowedAddress(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return true;
    for (const char* local : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:", "http://localhost/",
                              "http://[::1]:", "http://[::1]/"}) {
        if (url.rfind(local, 0) == 0) return true;
    }
    return false;
}

}  // namespace

struct ServerMgr::Transfer {
    std::string url;
    bool done = false;
    engine::HttpResponse response;
};

ServerMgr::ServerMgr(GameMgr* gm) : gameMgr(gm) {
    timeoutSeconds = std::max(0.1, engine::Settings::Number("server", "timeoutSeconds", timeoutSeconds));
    // Clamped before the conversion: a setting past size_t's range must not be undefined.
    maxBodyBytes = static_cast<size_t>(
        std::clamp(engine::Settings::Number("server", "maxBodyBytes", static_cast<double>(maxBodyBytes)), 1.0, 1073741824.0));
}

ServerMgr::~ServerMgr() = default;

void ServerMgr::DownloadFromURL(const std::string& url, Callback callback) {
    engine::World* world = gameMgr ? gameMgr->world() : nullptr;
    if (!world || !gameMgr->isActiveAndEnabled()) {
        engine::Log::Warn("Download of {} not started: the game root is not active", url);
        if (callback) callback(HttpRequestCallback::Error, std::string());
        return;
    }
    if (!IsAllowedAddress(url)) {
        engine::Log::Warn("Download of {} refused: only https addresses are fetched", url);
        if (callback) callback(HttpRequestCallback::Error, std::string());
        return;
    }
    if (!http_) http_ = std::make_unique<engine::HttpClient>(world->mainThread());
    auto transfer = std::make_shared<Transfer>();
    transfer->url = url;
    // The answer lands in the transfer, which outlives the routine if the root goes first.
    http_->Get({url, timeoutSeconds, maxBodyBytes}, gameMgr, [transfer](const engine::HttpResponse& r) {
        transfer->response = r;
        transfer->done = true;
    });
    gameMgr->StartRoutine(ieDownload(transfer, std::move(callback)));
}

engine::Routine ServerMgr::ieDownload(std::shared_ptr<Transfer> transfer, Callback callback) {
    while (!transfer->done) co_await engine::NextFrame{};
    const engine::HttpResponse& r = transfer->response;
    if (!r.ok) {
        engine::Log::Warn("Download of {} failed: {}", transfer->url, r.error);
        if (callback) callback(HttpRequestCallback::Error, std::string());
        co_return;
    }
    if (callback) callback(HttpRequestCallback::Success, r.body);
}
