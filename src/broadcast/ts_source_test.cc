#include "broadcast/ts_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "broadcast/packet_format.h"
#include "broadcast/t42_source.h"

namespace broadcast {
namespace {

const std::string kDir = std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/";

std::vector<Packet> ReadAll(PacketSource& source) {
  std::vector<Packet> out;
  Packet p;
  while (source.Next(p)) out.push_back(p);
  return out;
}

std::vector<Packet> T42File(int pid) {
  std::string error;
  auto t42 = T42Source::Open(kDir + "televideo-pid" + std::to_string(pid) + ".t42", &error);
  EXPECT_NE(t42, nullptr) << error;
  return t42 ? ReadAll(*t42) : std::vector<Packet>{};
}

TEST(TsSource, EveryTeletextPidGivesTheSamePacketsAsItsT42File) {
  for (int pid : {576, 577, 578, 599}) {
    std::string error;
    auto ts = TsSource::Open(kDir + "televideo.ts", pid, &error);
    ASSERT_NE(ts, nullptr) << error;
    EXPECT_EQ(ts->stride(), 188);
    const std::vector<Packet> want = T42File(pid);
    ASSERT_FALSE(want.empty());
    const std::vector<Packet> got = ReadAll(*ts);
    ASSERT_EQ(got.size(), want.size()) << pid;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << pid << " packet " << i;
    // A second pass after a rewind is the same.
    ASSERT_TRUE(ts->Rewind());
    EXPECT_EQ(ReadAll(*ts).size(), want.size());
  }
}

TEST(TsSource, FindsATeletextPidFromTheProgrammeTables) {
  std::string error;
  auto ts = TsSource::Open(kDir + "televideo.ts", -1, &error);
  ASSERT_NE(ts, nullptr) << error;
  EXPECT_TRUE(ts->pid() == 576 || ts->pid() == 577 || ts->pid() == 578 || ts->pid() == 599)
      << ts->pid();
  EXPECT_EQ(ReadAll(*ts), T42File(ts->pid()));
}

TEST(TsSource, SignalSplitsOffANumericPid) {
  struct Case {
    const char* signal;
    const char* path;
    int pid;
    const char* error;  // "" when the split succeeds
  };
  const Case cases[] = {
      {"a.ts", "a.ts", -1, ""},
      {"a.ts:576", "a.ts", 576, ""},
      {"a.ts:8191", "a.ts", 8191, ""},
      {"-:577", "-", 577, ""},
      {"dir:x/a.ts", "dir:x/a.ts", -1, ""},
      {"a.ts:", "a.ts:", -1, ""},
      {"c:/v/a.ts:0x20", "c:/v/a.ts:0x20", -1, ""},
      {"a.ts:8192", "", -1, "PID 8192 is out of range"},
      {"a.ts:65536", "", -1, "PID 65536 is out of range"},
  };
  for (const Case& c : cases) {
    std::string path, error;
    int pid = 0;
    const bool ok = SplitTsSignal(c.signal, &path, &pid, &error);
    EXPECT_EQ(ok, *c.error == 0) << c.signal;
    if (!ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.signal << ": " << error;
      continue;
    }
    EXPECT_EQ(path, c.path) << c.signal;
    EXPECT_EQ(pid, c.pid) << c.signal;
  }
}

TEST(TsSource, DamagedFileIsReadPastTheDamage) {
  // A cut in the middle of a packet and a three-byte glitch: the file is
  // still a transport stream, read to its end.
  std::ifstream in(kDir + "televideo.ts", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 3760000u);
  bytes.erase(1'000'050, 1000);
  bytes.insert(2'500'100, "\x47\x47\x00");
  const std::string path = testing::TempDir() + "ts_source_damaged.ts";
  std::ofstream(path, std::ios::binary) << bytes;
  std::string error;
  auto ts = TsSource::Open(path, 576, &error);
  ASSERT_NE(ts, nullptr) << error;
  const std::vector<Packet> want = T42File(576);
  const std::vector<Packet> got = ReadAll(*ts);
  // At most the lines of the two PES packets that lost bytes are missing.
  EXPECT_GE(got.size() + 2 * 16, want.size());
  EXPECT_LE(got.size(), want.size());
  EXPECT_EQ(got.front(), want.front());
  EXPECT_EQ(got.back(), want.back());
  EXPECT_GT(ts->skipped_bytes(), 0u);
  EXPECT_LT(ts->skipped_bytes(), 3u * 204);
}

TEST(TsSource, DataUnitsAreUnpackedAndOthersSkipped) {
  // A PES with header data length 0, data identifier 0x10, then: a VPS unit
  // (skipped), one teletext line, a unit with a wrong framing code
  // (skipped), and 0xFF padding.
  Packet line{};
  PageHeader h;
  h.magazine = 3;
  h.page = 0x21;
  BuildHeader(line, h, "DVB");
  std::vector<uint8_t> pes = {0, 0, 1, 0xBD, 0, 0, 0x80, 0x00, 0x00, 0x10};
  pes.insert(pes.end(), {0xC3, 3, 1, 2, 3});
  auto unit = [&](uint8_t framing) {
    pes.insert(pes.end(), {0x02, 0x2C, 0xE7, framing});
    for (uint8_t b : line) {
      uint8_t r = 0;
      for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
      pes.push_back(r);
    }
  };
  unit(0xE4);
  unit(0x27);
  pes.insert(pes.end(), 20, 0xFF);
  std::deque<Packet> out;
  ExtractTeletextPes(pes.data(), pes.size(), &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], line);
  // A data unit running past the end of the PES is not read.
  out.clear();
  ExtractTeletextPes(pes.data(), 10 + 5 + 30, &out);
  EXPECT_TRUE(out.empty());
}

TEST(TsSource, UnusableFilesGiveErrors) {
  const std::string not_ts = testing::TempDir() + "ts_source_text.ts";
  std::ofstream(not_ts) << std::string(1000, 'x');
  const std::string empty = testing::TempDir() + "ts_source_empty.ts";
  std::ofstream(empty).flush();
  struct Case {
    std::string path;
    int pid;
    const char* error;
  };
  const Case cases[] = {
      {"/no/such.ts", -1, "cannot open"},
      {not_ts, -1, "not an MPEG transport stream"},
      {empty, -1, "empty"},
      // A T42 file has no sync bytes at transport stream strides.
      {kDir + "televideo-pid576.t42", -1, "not an MPEG transport stream"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(TsSource::Open(c.path, c.pid, &error), nullptr) << c.path;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
  }
  // A PID without teletext yields nothing.
  std::string error;
  auto ts = TsSource::Open(kDir + "televideo.ts", 0, &error);
  ASSERT_NE(ts, nullptr) << error;
  Packet p;
  EXPECT_FALSE(ts->Next(p));
}

}  // namespace
}  // namespace broadcast
