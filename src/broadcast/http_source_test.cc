#include "broadcast/http_source.h"

#include <gtest/gtest.h>

#include "broadcast/live_test_support.h"
#include "broadcast/loopback_http_server.h"

namespace broadcast {
namespace {

using live_test::Drain;
using live_test::LoopbackHttpServer;
using live_test::Recording;
using live_test::T42File;

const char kOk[] = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close";

TEST(HttpSource, AStreamAndItsReconnectionGiveTheLinesOfTheFile) {
  // The whole multiplex, PID from its tables; the server drops the
  // connection at the end of the recording and serves it again when asked.
  const std::string ts = Recording();
  LoopbackHttpServer server({{kOk, ts}, {kOk, ts, 0.7}});
  std::string error;
  auto source = OpenHttpSource(server.Url(), -1, 5, &error);
  ASSERT_NE(source, nullptr) << error;
  const std::vector<Packet> pass = T42File(599);
  std::vector<Packet> want = pass;
  want.insert(want.end(), pass.begin(), pass.end());
  const std::vector<Packet> got = Drain(*source, want.size(), 15);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  EXPECT_EQ(server.connections(), 2);
}

TEST(HttpSource, APidAfterTheAddress) {
  struct Case {
    const char* signal;
    const char* url;
    int pid;
    bool ok;
  };
  const Case cases[] = {
      {"http://tv:8001/1:0:19:2B66:3F3:1:C00000:0:0:0:",
       "http://tv:8001/1:0:19:2B66:3F3:1:C00000:0:0:0:", -1, true},
      {"http://tv:8001/stream#577", "http://tv:8001/stream", 577, true},
      {"https://tv/stream#section", "https://tv/stream#section", -1, true},
      {"http://tv:8001/stream#8192", "", -1, false},
  };
  for (const Case& c : cases) {
    std::string url, error;
    int pid = 0;
    ASSERT_EQ(SplitHttpSignal(c.signal, &url, &pid, &error), c.ok) << c.signal;
    if (!c.ok) {
      EXPECT_EQ(error, "PID 8192 is out of range (a PID is 0 to 8191)");
      continue;
    }
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(pid, c.pid);
  }
}

TEST(HttpSource, ServersThatCannotBeUsedGiveOneClearReason) {
  struct Case {
    std::vector<LoopbackHttpServer::Reply> replies;
    const char* error;
  };
  const Case cases[] = {
      {{{"HTTP/1.1 404 Not Found\r\nConnection: close", "gone"}}, "404"},
      {{{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close",
         std::string(4000, '<')}},
       "not an MPEG transport stream"},
      {{{kOk, Recording({0, 256})}}, "no teletext lines in PID 578"},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server(c.replies);
    std::string error;
    EXPECT_EQ(OpenHttpSource(server.Url(), -1, 1, &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Nobody listens: the server is unreachable.
  std::string url;
  {
    LoopbackHttpServer gone({});
    url = gone.Url();
  }
  std::string error;
  EXPECT_EQ(OpenHttpSource(url, -1, 5, &error), nullptr);
  EXPECT_NE(error.find("Couldn't connect to server"), std::string::npos) << error;
}

}  // namespace
}  // namespace broadcast
