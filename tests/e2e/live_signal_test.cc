// Live signals through the whole program, in wall time: a transport stream
// from an HTTP server and a UDP sender inside the test (loopback only), and
// through a FIFO, gives the pages of the recording; a dropped connection is a
// lost signal and collection goes on when it returns. And the launcher with
// live signals: a pipe recorded as T42, and one clear line for each kind of
// signal that cannot be used.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "broadcast/live_test_support.h"
#include "broadcast/loopback_http_server.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

using broadcast::live_test::FreeUdpPort;
using broadcast::live_test::LoopbackHttpServer;
using broadcast::live_test::Recording;

const std::string kT42 = broadcast::live_test::kDir + "televideo-pid576.t42";

RunOptions Signal(const std::string& source, bool wall_time, bool loop = false) {
  RunOptions o;
  o.source = source;
  o.wall_time = wall_time;
  o.loop = loop;
  return o;
}

// Rows 1..23 of page `page` as the program shows it from `options`' signal.
std::string PageRows(ProgramRun& run, const std::string& page) {
  // The program starts by fetching page 100, which this service lacks.
  if (run.WaitFor("Fetching page", 10)) {
    run.Key("Esc");
    EXPECT_TRUE(run.WaitForGone("Fetching page", 10)) << run.Screen();
  }
  run.TypePage(page);
  EXPECT_TRUE(run.WaitFor(page + " TELEVIDEO", 30)) << run.Screen();
  std::string rows;
  for (int row = 1; row <= 23; ++row) rows += run.Row(row).substr(0, 40) + "\n";
  return rows;
}

// The reference: the recording itself, looped, in virtual time.
std::string RecordedPage(const std::string& page) {
  ProgramRun run(Signal("t42:" + kT42, false, true));
  return PageRows(run, page);
}

bool SignalOnAir(ProgramRun& run) {
  return run.rig() != nullptr && run.rig()->board().transmitter().VideoPresent();
}

// One pass of the recording (its teletext PID and tables) a second, as the
// transmitter carries it.
const std::string& Pass() {
  static const std::string pass = Recording({0, 258, 576});
  return pass;
}

std::string Passes(int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += Pass();
  return all;
}

TEST(LiveSignal, AnHttpStreamGivesThePagesOfTheRecordingAndOutlivesADroppedConnection) {
  const std::string want650 = RecordedPage("650");
  ASSERT_NE(want650.find("Messina-Palermo"), std::string::npos) << want650;
  const char* ok = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close";
  // Eight seconds of signal, a connection that drops and stays silent for
  // four seconds, then the signal again for as long as the test needs.
  LoopbackHttpServer server(
      {{ok, Passes(8), 0, Pass().size(), 1.0}, {ok, Passes(60), 4.0, Pass().size(), 1.0}});
  ProgramRun run(Signal(server.Url() + "#576", true));
  EXPECT_EQ(PageRows(run, "650"), want650);
  EXPECT_TRUE(run.Shows("V+ T+")) << run.Screen();

  // The connection drops: no picture, no teletext, the field counter stands
  // still, as when the signal goes silent.
  ASSERT_TRUE(run.WaitUntil([&] { return !SignalOnAir(run); }, 15));
  const auto& transmitter = run.rig()->board().transmitter();
  const uint64_t fields = transmitter.FieldCount(run.machine().NowMicros());
  run.s().Wait(1);
  EXPECT_EQ(transmitter.FieldCount(run.machine().NowMicros()), fields);
  // It comes back, and the lines reach the chip again.
  const uint64_t sent = transmitter.PacketsSent();
  ASSERT_TRUE(run.WaitUntil([&] { return SignalOnAir(run); }, 15));
  EXPECT_TRUE(run.WaitUntil([&] { return transmitter.PacketsSent() > sent + 800; }, 5));
  EXPECT_GT(transmitter.FieldCount(run.machine().NowMicros()), fields);
  EXPECT_TRUE(transmitter.TeletextPresent());
  EXPECT_EQ(server.connections(), 2);
}

// Sends passes of the recording to 127.0.0.1:`port` as RTP, one a second,
// until `stop`.
std::thread UdpSender(int port, std::atomic<bool>& stop) {
  return std::thread([port, &stop] {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint16_t sequence = 0;
    for (int pass = 0; pass < 60 && !stop; ++pass) {
      const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      for (size_t at = 0; at < Pass().size(); at += 7 * 188, ++sequence) {
        std::string d = {'\x80',
                         '\x21',
                         static_cast<char>(sequence >> 8),
                         static_cast<char>(sequence),
                         0,
                         0,
                         0,
                         0,
                         0,
                         0,
                         0,
                         1};
        d += Pass().substr(at, 7 * 188);
        ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      while (!stop && std::chrono::steady_clock::now() < next)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  });
}

TEST(LiveSignal, UdpAndAFifoGiveThePagesOfTheRecording) {
  const std::string want = RecordedPage("650");
  {
    const int port = FreeUdpPort();
    std::atomic<bool> stop{false};
    std::thread sender = UdpSender(port, stop);
    {
      ProgramRun run(Signal("udp://@127.0.0.1:" + std::to_string(port) + ":576", true));
      EXPECT_EQ(PageRows(run, "650"), want);
    }
    stop = true;
    sender.join();
  }
  {
    const fs::path fifo =
        fs::temp_directory_path() / ("miralux-live-" + std::to_string(::getpid()) + ".fifo");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      // Opening for writing waits for the reader; the program opens it
      // without waiting, so this returns once the run has started.
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (int pass = 0; pass < 60 && !stop; ++pass) {
        if (::write(fd, Pass().data(), Pass().size()) != static_cast<ssize_t>(Pass().size())) break;
        for (int i = 0; i < 100 && !stop; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::close(fd);
    });
    {
      ProgramRun run(Signal("ts:" + fifo.string() + ":576", true));
      EXPECT_EQ(PageRows(run, "650"), want);
    }
    stop = true;
    writer.join();
    fs::remove(fifo);
  }
}

fs::path Launcher() { return fs::read_symlink("/proc/self/exe").parent_path() / "miralux"; }

struct Result {
  int status;
  std::string err;
};

Result Launch(const std::string& args, const std::string& stdin_from = "/dev/null") {
  static int counter = 0;
  const fs::path err =
      fs::temp_directory_path() /
      ("miralux-live-err-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  const std::string command = "'" + Launcher().string() + "' " + args + " <'" + stdin_from +
                              "' >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(err)};
  fs::remove(err);
  return r;
}

TEST(LiveSignal, APipeIsRecordedAsTheT42File) {
  const fs::path out =
      fs::temp_directory_path() / ("miralux-live-" + std::to_string(::getpid()) + ".t42");
  // The stream ends long before the time asked for: so does the recording.
  const auto start = std::chrono::steady_clock::now();
  const Result r = Launch("--source ts:-:576 --record '" + out.string() + "' --seconds 60",
                          broadcast::live_test::kDir + "televideo.ts");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(kT42));
  fs::remove(out);
}

TEST(LiveSignal, SignalsThatCannotBeUsedGiveOneLineAndStatusTwo) {
  std::string refused_url;
  {
    LoopbackHttpServer gone({});
    refused_url = gone.Url();
  }
  struct Case {
    std::string args;
    std::string error;
  };
  const std::string ts = broadcast::live_test::kDir + "televideo.ts";
  const Case cases[] = {
      {"--source ts:" + ts + ":8192", "miralux: PID 8192 is out of range (a PID is 0 to 8191)"},
      {"--source ts:- --loop",
       "miralux: --loop cannot be used with ts:-: a live signal cannot start again"},
      {"--source ts:-", "miralux: signal ts:-: the stream ended before any data came"},
      {"--source " + refused_url,
       "miralux: signal " + refused_url + ": Failed to connect to 127.0.0.1"},
      {"--source udp://@300.1.1.1:5000",
       "miralux: signal udp://@300.1.1.1:5000: bad address \"300.1.1.1\""},
      {"--source udp://@127.0.0.1:99999", "miralux: bad port \"99999\""},
      {"--source dvb:9:577",
       "miralux: signal dvb:9:577: cannot open /dev/dvb/adapter9/demux0: No such file or "
       "directory"},
      {"--source vbi:/dev/no-such-vbi",
       "miralux: signal vbi:/dev/no-such-vbi: cannot open VBI device /dev/no-such-vbi"},
      {"--source raw:/no/such.vbi",
       "miralux: signal raw:/no/such.vbi: cannot open raw VBI file /no/such.vbi"},
  };
  for (const Case& c : cases) {
    const Result r = Launch(c.args + " --record /dev/null --seconds 1");
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
}  // namespace miralux::e2e
