#pragma once
// Test support: an HTTP (or HTTPS) server on 127.0.0.1 with a port chosen by
// the system, running on its own thread for the life of the object.
//
//   LocalHttpServer server;
//   server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi",
//   "text/plain"); }); server.start(); std::string url = server.url("/hello");
//
// Handlers run on the server's threads. Header-only; only tests include it.
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Exception.h"

class LocalHttpServer {
public:
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
    // An HTTPS server with this certificate and key (not owned).
    LocalHttpServer(X509* cert, EVP_PKEY* key)
        : server_(std::make_unique<httplib::SSLServer>(cert, key)), tls_(true) {}
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server* operator->() { return server_.get(); }

    void start() {
        // One request per connection, so that stop() does not wait for idle
        // keep-alive connections to time out.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw core::Exception("LocalHttpServer", "could not bind 127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only ends a server that is already listening.
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>" (https for a TLS server), or the same
    // with another host name.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
};
