#pragma once
// Test support: an HTTP (or HTTPS) server on 127.0.0.1 with a port chosen by
// the system, running on its own thread for the life of the object.
//
//   LocalHttpServer server;
//   server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi",
//   "text/plain"); }); server.start(); std::string url = server.url("/hello");
//
// Handlers run on the server's threads. Header-only; only tests include it.
//
// start() returns after the server has answered one request of its own (a
// path no test serves): the server library makes some of its state on first
// use, and every later request is ordered after that first one, also for the
// thread sanitizer, which cannot see the library's own synchronisation.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/Exception.h"

// The server's connections on a pool of threads; each one starts after the
// connections finished before it (one lock, taken at the start and the end
// of each), and the finished ones are counted.
class LocalHttpServerQueue : public httplib::TaskQueue {
public:
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        int finished = 0;
    };
    explicit LocalHttpServerQueue(std::shared_ptr<Progress> progress)
        : progress_(std::move(progress)), pool_(CPPHTTPLIB_THREAD_POOL_COUNT) {}
    void enqueue(std::function<void()> fn) override {
        pool_.enqueue([progress = progress_, fn = std::move(fn)] {
            { std::lock_guard<std::mutex> g(progress->mutex); }
            fn();
            std::lock_guard<std::mutex> g(progress->mutex);
            ++progress->finished;
            progress->changed.notify_all();
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    std::shared_ptr<Progress> progress_;
    httplib::ThreadPool pool_;
};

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
        server_->new_task_queue = [progress = progress_] { return new LocalHttpServerQueue(progress); };
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw core::Exception("LocalHttpServer", "could not bind 127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() only ends a server that is already listening.
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firstRequest();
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
    // Sends the server a request of its own and waits until it has finished.
    void firstRequest() {
        httplib::Client client(url(""));
        client.enable_server_certificate_verification(false);
        if (!client.Get("/local-http-server-first-request"))
            throw core::Exception("LocalHttpServer", "the server does not answer");
        std::unique_lock<std::mutex> g(progress_->mutex);
        progress_->changed.wait(g, [&] { return progress_->finished > 0; });
    }

    std::shared_ptr<LocalHttpServerQueue::Progress> progress_ =
        std::make_shared<LocalHttpServerQueue::Progress>();
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
};
