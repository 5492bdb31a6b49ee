#include "broadcast/dvb_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "broadcast/live_test_support.h"

namespace broadcast {
namespace {

using live_test::Drain;
using live_test::Recording;
using live_test::T42File;

TEST(DvbSource, AddressesAreParsed) {
  struct Case {
    const char* text;
    const char* device;
    int pid;
    const char* error;
  };
  const Case cases[] = {
      {"0:577", "/dev/dvb/adapter0/demux0", 577, ""},
      {"1:2:8191", "/dev/dvb/adapter1/demux2", 8191, ""},
      {"0:8192", "", 0, "PID 8192 is out of range"},
      {"577", "", 0, "bad DVB address"},
      {"0:1:2:3", "", 0, "bad DVB address"},
      {"a:577", "", 0, "bad adapter or demux number"},
      {"0:x", "", 0, "PID x is out of range"},
  };
  for (const Case& c : cases) {
    DvbAddress a;
    std::string error;
    const bool ok = ParseDvbAddress(c.text, &a, &error);
    EXPECT_EQ(ok, *c.error == 0) << c.text;
    if (ok) {
      EXPECT_EQ(a.DevicePath(), c.device);
      EXPECT_EQ(a.pid, c.pid);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(DvbSource, DevicesThatAreNoDemuxAreRefused) {
  std::string error;
  EXPECT_EQ(OpenDvbDemux("/dev/dvb/adapter9/demux0", 577, 1, &error), nullptr);
  EXPECT_EQ(error,
            "cannot open /dev/dvb/adapter9/demux0: No such file or directory (no such DVB adapter "
            "or demux)");
  EXPECT_EQ(OpenDvbDemux("/dev/null", 577, 1, &error), nullptr);
  EXPECT_NE(error.find("/dev/null is not a DVB demux, or refuses a filter on PID 577"),
            std::string::npos)
      << error;
}

// The PES packets of `pid` as a demux PES filter hands them over: the
// payloads of its transport packets, one after the other.
std::string PesOf(const std::string& ts, int pid) {
  std::string pes;
  bool started = false;
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
    if (((p[1] & 0x1F) << 8 | p[2]) != pid) continue;
    started |= (p[1] & 0x40) != 0;
    if (!started) continue;
    size_t offset = 4;
    if (((p[3] >> 4) & 3) == 3) offset += 1 + p[4];
    pes.append(ts, at + offset, 188 - offset);
  }
  return pes;
}

TEST(DvbSource, PesFromAStandInDescriptorGivesTheLinesOfTheFile) {
  // A pipe stands in for the demux device: the same bytes, without a card.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string pes = PesOf(Recording({576}), 576);
  // Damage before a packet: the pump looks for the next start code.
  pes = std::string("\x12\x00\x00", 3) + pes;
  std::thread writer([&] {
    for (size_t at = 0; at < pes.size(); at += 1000)
      if (::write(fds[1], pes.data() + at, std::min<size_t>(1000, pes.size() - at)) <= 0) break;
    ::close(fds[1]);
  });
  std::string error;
  auto source = LiveSource::Start(
      std::make_unique<PesStreamPump>(std::make_unique<FdReader>(fds[0], "stand-in demux")), 5,
      &error);
  ASSERT_NE(source, nullptr) << error;
  const std::vector<Packet> want = T42File(576);
  EXPECT_EQ(Drain(*source, want.size() + 1), want);
  writer.join();
}

}  // namespace
}  // namespace broadcast
