#pragma once
// Servers on 127.0.0.1 with ephemeral ports for the web tests: a real HTTP
// server (handlers registered before start()) and raw sockets for the
// "refuses" and "accepts but never answers" cases.
#include <httplib.h>

#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace brivana::test {

class LocalHttpServer {
  public:
    LocalHttpServer() {
        server.set_tcp_nodelay(true);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
    }
    ~LocalHttpServer() {
        if (thread_.joinable()) {
            // stop() only takes effect once the accept loop runs.
            while (!server.is_running()) {
                std::this_thread::yield();
            }
            server.stop();
            thread_.join();
        }
    }
    // The socket already listens; start() begins accepting.
    void start() {
        thread_ = std::thread([this] { server.listen_after_bind(); });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    httplib::Server server;

  private:
    int port_ = 0;
    std::thread thread_;
};

// A TCP port on 127.0.0.1. listening = true: connections are accepted by the
// kernel and never answered. listening = false: connections are refused.
class RawPort {
  public:
    explicit RawPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            (listening && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("cannot set up a raw loopback port");
        }
        port_ = ntohs(addr.sin_port);
    }
    ~RawPort() { ::close(fd_); }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace brivana::test
