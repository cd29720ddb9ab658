// Downloads for the online services. A download runs as a timed routine on the root
// object and reports back on the main thread:
//
//   serverMgr.DownloadFromURL(url, [](HttpRequestCallback result, const std::string& text) {
//       if (result == HttpRequestCallback::Success) Apply(text);
//   });
//
// Only https addresses are fetched (plain http only from this machine, for local servers).
// Transfers go through engine::HttpClient, so HTTPS is verified and every download has the
// timeout and body-size limit of content/Settings/server.json ("timeoutSeconds",
// "maxBodyBytes"). A refused connection, a timeout, an HTTP error status or an oversized
// body is an Error with an empty text, logged once with the address.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "game/services/HttpRequestCallback.h"

class GameMgr;

namespace engine {
class HttpClient;
}

class ServerMgr {
public:
    using Callback = std::function<void(HttpRequestCallback, const std::string&)>;

    explicit ServerMgr(GameMgr* gameMgr);
    ~ServerMgr();
    ServerMgr(const ServerMgr&) = delete;
    ServerMgr& operator=(const ServerMgr&) = delete;

    // A missing callback is skipped. A refused address, or no active root object to run the
    // transfer on, reports Error at once.
    void DownloadFromURL(const std::string& url, Callback callback);

    GameMgr* gameMgr = nullptr;
    double timeoutSeconds = 10;
    size_t maxBodyBytes = 64 * 1024;

private:
    struct Transfer;
    static engine::Routine ieDownload(std::shared_ptr<Transfer> transfer, Callback callback);

    std::unique_ptr<engine::HttpClient> http_;
};
