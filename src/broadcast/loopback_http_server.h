// A small HTTP server on 127.0.0.1 for tests: answers each connection, in
// turn, with the next of the replies it was given, then closes it (the
// listener goes when the last reply is out, or at destruction).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace broadcast::live_test {

class LoopbackHttpServer {
 public:
  struct Reply {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    double delay_seconds = 0;  // before answering
    // The body in pieces of this many bytes, one every `piece_seconds`
    // (0: all at once), as a server streaming a channel sends it.
    size_t piece_bytes = 0;
    double piece_seconds = 0;
  };

  explicit LoopbackHttpServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t length = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    stop_ = true;
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  std::string Url(const std::string& path = "/channel.ts") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int connections() const { return connections_; }

 private:
  void Serve() {
    for (const Reply& reply : replies_) {
      int client = -1;
      while (!stop_ && client < 0) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      }
      if (client < 0) return;
      ++connections_;
      ReadRequest(client);
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delay_seconds);
      while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::string head = reply.head + "\r\n\r\n";
      bool open = Send(client, head);
      const size_t piece = reply.piece_bytes ? reply.piece_bytes : reply.body.size();
      for (size_t at = 0; open && at < reply.body.size() && !stop_; at += piece) {
        open = Send(client, reply.body.substr(at, piece));
        const auto next =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.piece_seconds);
        while (!stop_ && std::chrono::steady_clock::now() < next)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::close(client);
    }
    ::close(listener_);
    listener_ = -1;
  }

  bool Send(int client, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size() && !stop_;) {
      const ssize_t n = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }

  void ReadRequest(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
  }

  std::vector<Reply> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace broadcast::live_test
