// Helpers for the tests of live sources: the sample recording as bytes and
// as the T42 lines of one PID, and draining a live source.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "broadcast/packet.h"
#include "broadcast/stream_source.h"
#include "broadcast/t42_source.h"

namespace broadcast::live_test {

inline const std::string kDir = std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/";

// The transport stream recording; with `only_pids` the packets of those
// PIDs alone.
inline std::string Recording(const std::vector<int>& only_pids = {}) {
  std::ifstream in(kDir + "televideo.ts", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  if (only_pids.empty()) return all;
  std::string some;
  for (size_t at = 0; at + 188 <= all.size(); at += 188) {
    const int pid =
        (static_cast<uint8_t>(all[at + 1]) & 0x1F) << 8 | static_cast<uint8_t>(all[at + 2]);
    for (int wanted : only_pids)
      if (pid == wanted) some += all.substr(at, 188);
  }
  return some;
}

inline std::vector<Packet> T42File(int pid) {
  std::string error;
  auto t42 = T42Source::Open(kDir + "televideo-pid" + std::to_string(pid) + ".t42", &error);
  EXPECT_NE(t42, nullptr) << error;
  std::vector<Packet> out;
  Packet p;
  while (t42 && t42->Next(p)) out.push_back(p);
  return out;
}

// A free UDP port on the loopback interface.
inline int FreeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Takes lines until `count` have come, the source has ended and is empty, or
// `limit_seconds` have passed.
inline std::vector<Packet> Drain(PacketSource& source, size_t count, double limit_seconds = 10) {
  std::vector<Packet> out;
  auto* live = dynamic_cast<LiveSource*>(&source);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  Packet p;
  while (out.size() < count && std::chrono::steady_clock::now() < until) {
    const bool ended = live != nullptr && live->ended();
    if (source.Next(p)) {
      out.push_back(p);
    } else if (ended) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return out;
}

}  // namespace broadcast::live_test
