#include "broadcast/ts_demux.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "broadcast/live_test_support.h"

namespace broadcast {
namespace {

using live_test::Recording;
using live_test::T42File;

// Feeds `bytes` in pieces of `chunk` bytes, as a pipe would deliver them.
std::vector<Packet> Demux(TsDemux& demux, const std::string& bytes, size_t chunk) {
  std::vector<Packet> out;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    const size_t n = std::min(chunk, bytes.size() - at);
    demux.Feed(reinterpret_cast<const uint8_t*>(bytes.data() + at), n);
    for (const Packet& p : demux.lines()) out.push_back(p);
    demux.lines().clear();
  }
  demux.Finish();
  for (const Packet& p : demux.lines()) out.push_back(p);
  demux.lines().clear();
  return out;
}

// Whether `got` is `want` with at most `missing` lines left out.
::testing::AssertionResult WithGaps(const std::vector<Packet>& got, const std::vector<Packet>& want,
                                    size_t missing) {
  size_t w = 0;
  for (size_t g = 0; g < got.size(); ++g, ++w) {
    while (w < want.size() && want[w] != got[g]) ++w;
    if (w == want.size()) return ::testing::AssertionFailure() << "line " << g << " is not sent";
  }
  if (got.size() + missing < want.size())
    return ::testing::AssertionFailure() << got.size() << " of " << want.size() << " lines";
  return ::testing::AssertionSuccess();
}

TEST(TsDemux, ChunksOfAnySizeGiveTheLinesOfTheFile) {
  const std::string ts = Recording();
  ASSERT_FALSE(ts.empty());
  const std::vector<Packet> want = T42File(576);
  for (size_t chunk : {size_t{1}, size_t{187}, size_t{189}, size_t{1316}, size_t{65536}}) {
    TsDemux demux(576);
    EXPECT_EQ(Demux(demux, ts, chunk), want) << "chunk " << chunk;
    EXPECT_EQ(demux.stride(), 188);
    EXPECT_EQ(demux.skipped_bytes(), 0u);
    EXPECT_EQ(demux.packets(), 20000u);
  }
}

TEST(TsDemux, FindsTheTeletextPidAsTheTablesArriveAndKeepsWhatCameBefore) {
  TsDemux demux;
  const std::vector<Packet> got = Demux(demux, Recording(), 4096);
  ASSERT_GE(demux.pid(), 0);
  // The first programme map in the stream names PID 599; the lines sent
  // before it are not lost.
  EXPECT_EQ(demux.pid(), 599);
  EXPECT_EQ(got, T42File(599));
}

TEST(TsDemux, FindsSyncAgainAfterDamage) {
  const std::string ts = Recording();
  struct Case {
    const char* what;
    std::string bytes;
    size_t max_missing;  // lines of the PES packets the damage touches
  };
  auto cut = [&](size_t at, size_t n) { return ts.substr(0, at) + ts.substr(at + n); };
  auto insert = [&](size_t at, const std::string& b) {
    return ts.substr(0, at) + b + ts.substr(at);
  };
  auto overwrite = [&](size_t at, const std::string& b) {
    std::string s = ts;
    s.replace(at, b.size(), b);
    return s;
  };
  const Case cases[] = {
      {"cut mid-packet", cut(1'880'000 + 100, 5000), 2 * 16},
      {"three bytes inserted", insert(1'880'000 + 60, std::string("\x47\x00\x47", 3)), 16},
      {"three bytes lost", cut(1'880'000 + 60, 3), 16},
      {"sync bytes overwritten", overwrite(1'880'000, std::string("\x00\x00\x00", 3)), 16},
      {"started mid-packet", ts.substr(1'000'001), 0},
      {"garbage in front", std::string(5000, '\x47') + ts, 0},
  };
  for (const Case& c : cases) {
    TsDemux demux(576);
    const std::vector<Packet> got = Demux(demux, c.bytes, 7 * 188);
    std::vector<Packet> want = T42File(576);
    if (std::string(c.what) == "started mid-packet") {
      // Lines before the starting point cannot come.
      TsDemux whole(576);
      const std::vector<Packet> all = Demux(whole, ts, 65536);
      const size_t skip = all.size() - got.size();
      want.assign(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
    }
    EXPECT_TRUE(WithGaps(got, want, c.max_missing)) << c.what;
    EXPECT_EQ(got.back(), want.back()) << c.what;
    EXPECT_EQ(demux.stride(), 188) << c.what;
  }
}

TEST(TsDemux, CountsWhatItSkips) {
  const std::string ts = Recording();
  // 3 bytes inside packet 10000: that packet is dropped whole, and the
  // search for sync passes over it and the 3 bytes.
  TsDemux glitch(576);
  Demux(glitch, ts.substr(0, 10000 * 188 + 50) + "abc" + ts.substr(10000 * 188 + 50), 65536);
  EXPECT_EQ(glitch.skipped_bytes(), 188u + 3);
  EXPECT_EQ(glitch.resyncs(), 1u);
  // A stream that ends inside a packet: the rest is skipped.
  TsDemux cut(576);
  Demux(cut, ts.substr(0, 188 * 100 + 77), 65536);
  EXPECT_EQ(cut.skipped_bytes(), 77u);
  EXPECT_EQ(cut.packets(), 100u);
}

TEST(TsDemux, TimeStampedAndParityStridesAreFollowed) {
  const std::string ts = Recording().substr(0, 188 * 5000);
  for (int extra : {4, 16}) {
    std::string framed;
    for (size_t at = 0; at < ts.size(); at += 188) {
      if (extra == 4) framed += std::string(4, '\x11');
      framed += ts.substr(at, 188);
      if (extra == 16) framed += std::string(16, '\x22');
    }
    TsDemux plain(576), other(576);
    const std::vector<Packet> want = Demux(plain, ts, 65536);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(Demux(other, framed, 4000), want) << extra;
    EXPECT_EQ(other.stride(), 188 + extra);
  }
}

TEST(TsDemux, NoTransportStreamNoSync) {
  TsDemux demux;
  // Three sync bytes in step, then none: a lone 0x47 in data is common, and
  // sync is found only with four in step.
  std::string text(100000, 'x');
  for (size_t i : {0, 188, 376, 1000, 1204, 1396}) text[i] = '\x47';
  const std::vector<Packet> got = Demux(demux, text, 1000);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(demux.ever_synced());
  EXPECT_LT(demux.pid(), 0);
}

}  // namespace
}  // namespace broadcast
