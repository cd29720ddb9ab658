// HTTP(S) downloads on a worker thread, with results delivered on the main thread through
// the world's queue. HTTPS certificates are verified; only http and https are spoken;
// every request has a timeout and a body-size limit, so a slow or hostile server can
// neither hang the game nor fill its memory.
//
//   client.Get({url, 5.0, 256 * 1024}, this, [this](const HttpResponse& r) { if (r.ok) Use(r.body); });
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/CallbackOwner.h"

namespace engine {

class MainThreadQueue;

struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(std::string address, double timeout = 10, size_t maxBody = 1 << 20)
        : url(std::move(address)), timeoutSeconds(timeout), maxBodyBytes(maxBody) {}

    std::string url;
    double timeoutSeconds = 10;
    size_t maxBodyBytes = 1 << 20;
    // A PEM file of the certificates HTTPS answers must chain to, for a server with its own
    // authority; empty: the system's store. Verification is never switched off.
    std::string trustedCertificates;
};

struct HttpResponse {
    bool ok = false;        // a 2xx answer whose whole body arrived within the limits
    long status = 0;        // HTTP status, 0 when no answer came
    std::string body;       // empty unless ok
    std::string error;      // why it failed, for the log
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(MainThreadQueue& mainThread);
    ~HttpClient();  // waits for the request in flight to finish or time out
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a GET; `done` runs on the main thread when the frame drains the queue, unless
    // `owner` is gone by then.
    void Get(HttpRequest request, CallbackOwner owner, Callback done);
    // Runs a GET on the calling thread (the worker uses it; handy in tools).
    static HttpResponse GetBlocking(const HttpRequest& request);

private:
    void Worker();
    struct Job {
        HttpRequest request;
        CallbackOwner owner = CallbackOwner::Nobody();
        Callback done;
    };
    MainThreadQueue& mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
