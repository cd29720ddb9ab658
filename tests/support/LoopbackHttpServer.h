// A small real HTTP/1.1 server on 127.0.0.1 for tests: routes answer with a status, a body
// and an optional delay before answering. It serves one connection at a time on its own
// thread and stops when destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        double delaySeconds = 0;
    };

    LoopbackHttpServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 16);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }

    void Set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }
    std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            close(c);
        }
    }
    void Handle(int c) {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return;
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, static_cast<size_t>(n));
        }
        ++requests_;
        const size_t a = req.find(' '), b = req.find(' ', a + 1);
        const std::string path = req.substr(a + 1, b - a - 1);
        Route route{404, "not found", 0};
        {
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(route.delaySeconds);
        while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Length: " +
                                 std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n";
        const std::string out = head + route.body;
        size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::thread thread_;
};
