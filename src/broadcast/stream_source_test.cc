/*
 * Exercises the live buffer with a synthetic pump, and the transport stream path with real pipes
 * and a FIFO. Writer threads feed the descriptors while the test takes lines through Drain, so
 * both sides run at once as they would with a live signal. Failure cases compare whole messages,
 * which also tells a stream that ended from one that stayed open without teletext.
 */
#include "broadcast/stream_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "broadcast/live_test_support.h"

namespace broadcast {
namespace {

using live_test::Recording;
using live_test::T42File;

// Takes lines until the source has ended and is empty, or `limit` passed.
std::vector<Packet> Drain(LiveSource& source, double limit_seconds = 10) {
  std::vector<Packet> out;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  Packet p;
  while (std::chrono::steady_clock::now() < until) {
    if (source.Next(p)) {
      out.push_back(p);
    } else if (source.ended()) {
      // The last lines may arrive between the failed Next and the call of ended(). Nothing is
      // added after the end, so one more try decides whether the queue is really empty.
      if (!source.Next(p)) break;
      out.push_back(p);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return out;
}

// A pump that makes `total` numbered lines in batches of `batch`, then
// ends (or goes quiet when `ends` is false).
class CountingPump : public LinePump {
 public:
  CountingPump(int total, int batch, bool ends) : total_(total), batch_(batch), ends_(ends) {}
  bool Pump(std::deque<Packet>* out, int wait_ms) override {
    // The end is reported on the call after the last batch, not along with it. A quiet pump sleeps
    // for its wait time, as a real one would, so the reader thread does not spin.
    if (made_ >= total_) {
      if (ends_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      return true;
    }
    for (int i = 0; i < batch_ && made_ < total_; ++i, ++made_) {
      Packet p{};
      p[0] = static_cast<uint8_t>(made_);
      p[1] = static_cast<uint8_t>(made_ >> 8);
      out->push_back(p);
    }
    return true;
  }
  std::string Trouble() const override { return "the test pump has nothing"; }

 private:
  int total_, batch_;
  bool ends_;
  int made_ = 0;
};

TEST(LiveSource, AFullBufferLosesItsOldestLines) {
  std::string error;
  // All 1000 lines come in one batch, which Run queues under a single lock. Drain cannot take any
  // in between, so exactly 1000 - 300 = 700 are lost on every run.
  auto source = LiveSource::Start(std::make_unique<CountingPump>(1000, 1000, true), 5, &error, 300);
  ASSERT_NE(source, nullptr) << error;
  const std::vector<Packet> got = Drain(*source);
  // The first 700 went to make room; the newest 300 are kept, in order.
  ASSERT_EQ(got.size(), 300u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i][0] | got[i][1] << 8, 700 + int(i));
  EXPECT_EQ(source->dropped(), 700u);
  EXPECT_TRUE(source->IsLive());
  EXPECT_FALSE(source->Rewind());
}

TEST(LiveSource, NoFirstLineIsAnError) {
  struct Case {
    bool ends;
    const char* error;
  };
  // With a total of 0 no line ever comes: the first pump ends at once, the second stays quiet
  // until the 0.2 s are over, and only that one gets the time added.
  for (const Case c : {Case{true, "the test pump has nothing"},
                       Case{false, "the test pump has nothing within 0.2 s"}}) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    auto source = LiveSource::Start(std::make_unique<CountingPump>(0, 1, c.ends), 0.2, &error);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(error, c.error);
    // A generous bound that shows Start gives up and joins its thread without relying on exact
    // timing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

// Writes `bytes` to `fd` in pieces, then closes it.
std::thread Writer(int fd, std::string bytes) {
  // A thread is needed because a pipe holds only a limited amount, and write blocks until the
  // reader takes some. A write may be partial, so the position moves by what was accepted. Closing
  // the descriptor at the end is what lets the reader see the end of the stream.
  return std::thread([fd, bytes = std::move(bytes)] {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(65536, bytes.size() - at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    ::close(fd);
  });
}

TEST(TsStream, APipeGivesTheLinesOfTheFile) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer = Writer(fds[1], Recording());
  std::string error;
  // FdReader owns the read end and the writer closes the other, so the test itself closes neither.
  auto source = LiveSource::Start(
      std::make_unique<TsStreamPump>(std::make_unique<FdReader>(fds[0], "a pipe"), 576), 5, &error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(Drain(*source), T42File(576));
  // Drain has to keep up with the writer, as an overflow would also break the comparison above.
  EXPECT_EQ(source->dropped(), 0u);
  writer.join();
}

TEST(TsStream, AFifoIsReadLiveWithItsPidFromTheTables) {
  const std::string fifo =
      testing::TempDir() + "stream_source_" + std::to_string(::getpid()) + ".fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader has it open, so this must not run on the
  // thread that calls OpenTsStream. Joining the inner writer keeps this thread alive until all
  // bytes are written.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd >= 0) Writer(fd, Recording()).join();
  });
  std::string error;
  // A PID of -1 leaves the demultiplexer to find the stream itself.
  auto opened = OpenTsStream(fifo, -1, 5, &error);
  ASSERT_NE(opened, nullptr) << error;
  auto* source = dynamic_cast<LiveSource*>(opened.get());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Drain(*source), T42File(599));
  writer.join();
  ::unlink(fifo.c_str());
}

TEST(TsStream, StreamsWithoutTeletextAreRefused) {
  struct Case {
    std::string bytes;
    int pid;
    const char* error;
  };
  // Cut at a multiple of 188 bytes, the size of a transport packet, so the piece holds 2000 whole
  // packets.
  const std::string ts = Recording().substr(0, 188 * 2000);
  const Case cases[] = {
      {"", -1, "the stream ended before any data came"},
      {std::string(5000, 'x'), -1, "not an MPEG transport stream (no sync bytes)"},
      {ts, 33, "no teletext lines in PID 33"},
  };
  // The writer closes its end in each case, so the stream ends before the 5 s limit and the
  // message carries no waiting time.
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer = Writer(fds[1], c.bytes);
    std::string error;
    auto source = LiveSource::Start(
        std::make_unique<TsStreamPump>(std::make_unique<FdReader>(fds[0], "a pipe"), c.pid), 5,
        &error);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(error, c.error) << c.bytes.size();
    writer.join();
  }
  // Still open, but not a transport stream.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // These 22 bytes fit in the pipe, so no writer thread is needed. The write end stays open until
  // after the checks, which makes Start run into its limit and add " within 0.3 s".
  ASSERT_EQ(::write(fds[1], "not a transport stream", 22), 22);
  std::string error;
  auto source = LiveSource::Start(
      std::make_unique<TsStreamPump>(std::make_unique<FdReader>(fds[0], "a pipe"), -1), 0.3,
      &error);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(error, "not an MPEG transport stream (no sync bytes) within 0.3 s");
  ::close(fds[1]);
}

TEST(TsStream, OpeningErrorsNameTheStream) {
  std::string error;
  // The open fails before any thread starts, so the limit of 1 s is not waited for.
  EXPECT_EQ(OpenTsStream("/no/such/fifo", -1, 1, &error), nullptr);
  EXPECT_EQ(error, "cannot open /no/such/fifo: No such file or directory");
}

}  // namespace
}  // namespace broadcast
