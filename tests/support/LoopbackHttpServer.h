// A small real HTTP/1.1 server on 127.0.0.1 for tests (cpp-httplib): routes answer with a
// status, a body and an optional delay before answering. The HTTPS form serves with a
// certificate the test made (SelfSignedCertificate), so a client can be shown refusing it
// until it is trusted. It runs on its own threads and stops when destroyed.
//
//   LoopbackHttpServer web;                 // or LoopbackHttpServer web(certificate);
//   web.Set("/cfg.json", {200, "{}", 0});
//   HttpClient::GetBlocking({web.Url("/cfg.json"), 2, 1024});
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/SelfSignedCertificate.h"

class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        double delaySeconds = 0;
    };

    LoopbackHttpServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") { Start(); }
    explicit LoopbackHttpServer(const SelfSignedCertificate& certificate)
        : server_(std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key())), scheme_("https") {
        Start();
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }
    std::string Url(const std::string& path = "") const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

private:
    void Start() {
        server_->set_keep_alive_max_count(1);
        server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Answer(const httplib::Request& req, httplib::Response& res) {
        ++requests_;
        Route route{404, "not found", 0};
        {
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(req.path); it != routes_.end()) route = it->second;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(route.delaySeconds);
        while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.status = route.status;
        res.set_content(route.body, "application/octet-stream");
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::thread thread_;
};
