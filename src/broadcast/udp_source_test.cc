/*
 * Checks the UDP source from the text of its address to the lines it delivers. Parsing and payload
 * extraction are tested on tables of inputs without a socket. The stream test runs a sender thread
 * on loopback against a source opened in the test thread, once with plain datagrams and once with
 * RTP, and looks for a whole pass of the recording in what arrives. The last test provokes
 * failures at three stages of opening: the address, the bind and the wait for data.
 */
#include "broadcast/udp_source.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "broadcast/live_test_support.h"

namespace broadcast {
namespace {

using live_test::Drain;
using live_test::FreeUdpPort;
using live_test::Recording;
using live_test::T42File;

TEST(UdpSource, AddressesAreParsed) {
  struct Case {
    const char* text;
    const char* host;
    int port, pid;
    const char* error;  // "" when it parses
  };
  const Case cases[] = {
      {"@127.0.0.1:5000", "127.0.0.1", 5000, -1, ""},
      {"127.0.0.1:5000", "127.0.0.1", 5000, -1, ""},
      {"@:1234", "", 1234, -1, ""},
      {"@239.1.2.3:1234:576", "239.1.2.3", 1234, 576, ""},
      {"@[::1]:5000", "::1", 5000, -1, ""},
      {"[ff02::1]:5000:577", "ff02::1", 5000, 577, ""},
      {"127.0.0.1", "", 0, -1, "no port"},
      {"@127.0.0.1:0", "", 0, -1, "bad port \"0\""},
      {"@127.0.0.1:65536", "", 0, -1, "bad port \"65536\""},
      {"@127.0.0.1:http", "", 0, -1, "bad port \"http\""},
      {"@[::1:5000", "", 0, -1, "bad address"},
      {"@127.0.0.1:5000:8192", "", 0, -1, "PID 8192 is out of range"},
  };
  for (const Case& c : cases) {
    UdpAddress a;
    std::string error;
    const bool ok = ParseUdpAddress(c.text, &a, &error);
    // An empty `error` starts with the terminating zero, which marks a case that must parse.
    EXPECT_EQ(ok, *c.error == 0) << c.text << ": " << error;
    if (ok) {
      EXPECT_EQ(a.host, c.host) << c.text;
      EXPECT_EQ(a.port, c.port) << c.text;
      EXPECT_EQ(a.pid, c.pid) << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

// `first` is used as it is, so its flag and count bits must agree with the other arguments: 0x82
// goes with two sources, 0x90 with an extension. A negative `extension_words` leaves the extension
// out, while 0 would add one with an empty body.
std::vector<uint8_t> RtpHeader(uint8_t first, int csrc, int extension_words) {
  std::vector<uint8_t> h = {first, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  h.insert(h.end(), static_cast<size_t>(4 * csrc), 0xCC);
  if (extension_words >= 0) {
    h.insert(h.end(), {0xBE, 0xDE, 0, static_cast<uint8_t>(extension_words)});
    h.insert(h.end(), static_cast<size_t>(4 * extension_words), 0xEE);
  }
  return h;
}

TEST(UdpSource, DatagramPayloadPlainOrRtp) {
  std::vector<uint8_t> ts(188 * 2, 0x55);
  // The sync byte at the front is what lets the case without a header pass as plain transport
  // packets.
  ts[0] = ts[188] = 0x47;
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    size_t padding;
    bool ok;
  };
  const Case cases[] = {
      {"plain", {}, 0, true},
      {"rtp", RtpHeader(0x80, 0, -1), 0, true},
      {"rtp with two sources", RtpHeader(0x82, 2, -1), 0, true},
      {"rtp with an extension", RtpHeader(0x90, 0, 3), 0, true},
      {"rtp with padding", RtpHeader(0xA0, 0, -1), 4, true},
      {"rtp version 1", RtpHeader(0x40, 0, -1), 0, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = c.header;
    d.insert(d.end(), ts.begin(), ts.end());
    // Each padding byte holds the count, though only the last is read. Four of them after a
    // 12-byte header and 376 payload bytes make 392, from which 376 must come back.
    for (size_t i = 0; i < c.padding; ++i) d.push_back(static_cast<uint8_t>(c.padding));
    size_t offset = 0, size = 0;
    ASSERT_EQ(UdpPayload(d.data(), d.size(), &offset, &size), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(offset, c.header.size()) << c.what;
    EXPECT_EQ(size, ts.size()) << c.what;
  }
  size_t offset, size;
  // Version 2 by its first byte, but shorter than the 12 bytes of the fixed header.
  const uint8_t short_rtp[] = {0x80, 33, 0, 1};
  EXPECT_FALSE(UdpPayload(short_rtp, sizeof short_rtp, &offset, &size));
}

// Sends `ts` to 127.0.0.1:`port` in datagrams of seven transport packets,
// with an RTP header when `rtp`, `passes` times, until `stop`.
std::thread Sender(int port, std::string ts, bool rtp, int passes, std::atomic<bool>& stop) {
  // The thread has its own copy of everything but `stop`, which must outlive it; the caller has to
  // join before `stop` goes out of scope.
  return std::thread([=, &stop] {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint16_t sequence = 0;
    for (int pass = 0; pass < passes && !stop; ++pass) {
      // Steps of 1316 bytes keep each datagram starting on a packet boundary, so a plain one
      // begins with the sync byte that UdpPayload looks for.
      for (size_t at = 0; at < ts.size() && !stop; at += 7 * 188) {
        std::vector<uint8_t> d;
        if (rtp)
          d = {0x80,
               33,
               static_cast<uint8_t>(sequence >> 8),
               static_cast<uint8_t>(sequence),
               0,
               0,
               0,
               0,
               1,
               2,
               3,
               4};
        // Wraps from 65535 to 0, as RTP sequence numbers do.
        ++sequence;
        const size_t n = std::min<size_t>(7 * 188, ts.size() - at);
        d.insert(d.end(), ts.begin() + static_cast<std::ptrdiff_t>(at),
                 ts.begin() + static_cast<std::ptrdiff_t>(at + n));
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // Spaces the datagrams out so that the receiver can keep up; UDP would drop what overflows
        // its buffer.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    ::close(fd);
  });
}

TEST(UdpSource, PlainAndRtpStreamsOnLoopbackGiveTheLinesOfTheFile) {
  // The teletext PID alone keeps the datagrams few.
  const std::string ts = Recording({576});
  const std::vector<Packet> want = T42File(576);
  ASSERT_FALSE(want.empty());
  for (bool rtp : {false, true}) {
    const int port = FreeUdpPort();
    std::atomic<bool> stop{false};
    // Four passes: the source may start listening during the first, and the
    // last PES of the recording is cut short.
    std::thread sender = Sender(port, ts, rtp, 4, stop);
    std::string error;
    auto source = OpenUdpSource("@127.0.0.1:" + std::to_string(port) + ":576", 5, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_TRUE(source->IsLive());
    const std::vector<Packet> got = Drain(*source, 2 * want.size(), 10);
    // Without the flag, join would wait until all the remaining passes were sent.
    stop = true;
    sender.join();
    // A whole pass, in order.
    EXPECT_EQ(got.size(), 2 * want.size());
    // The search wants the lines of the file as one unbroken run, so a single lost or swapped line
    // inside the pass fails it.
    EXPECT_NE(std::search(got.begin(), got.end(), want.begin(), want.end()), got.end())
        << (rtp ? "rtp: " : "plain: ") << got.size() << " lines";
  }
}

TEST(UdpSource, OpeningErrors) {
  std::string error;
  // Names are not looked up (no traffic leaves the host in a test).
  EXPECT_EQ(OpenUdpSource("@300.1.1.1:5000", 1, &error), nullptr);
  EXPECT_NE(error.find("bad address \"300.1.1.1\""), std::string::npos) << error;
  // A port another socket holds without sharing it.
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  // The port stays 0, so the system picks a free one on bind and getsockname tells which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t length = sizeof a;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length);
  const std::string taken = "@127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  // The holder has not set SO_REUSEADDR, so the bind fails even though the source sets it on its
  // own socket.
  EXPECT_EQ(OpenUdpSource(taken, 1, &error), nullptr);
  EXPECT_NE(error.find("cannot listen on " + taken + ": Address already in use"), std::string::npos)
      << error;
  ::close(holder);
  // Nothing sent: no teletext within the wait.
  EXPECT_EQ(OpenUdpSource("@127.0.0.1:" + std::to_string(FreeUdpPort()), 0.3, &error), nullptr);
  // The wait given above, 0.3 seconds, shows up in the message, and the wording tells silence
  // apart from a failed bind.
  EXPECT_EQ(error, "no data received within 0.3 s");
}

}  // namespace
}  // namespace broadcast
