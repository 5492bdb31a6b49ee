/*
 * Checks opening by name and recording to a file, using small recordings written to the test's
 * temporary directory. The opening test runs a table of names and compares source, error, warning
 * and first header text. The recording tests first make a file from a demo station, then read it
 * back, either against a freshly generated broadcast or as the input of a second recording.
 */
#include "broadcast/signal_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "broadcast/packet_format.h"
#include "broadcast/parity.h"
#include "broadcast/t42_source.h"

namespace broadcast {
namespace {

// Gives the 32 header characters of the first packet that decodes as a header. It gives up after
// 1000 packets because a generated station need not end, and then returns an empty string, which
// fails a search for any non-empty text.
std::string FirstHeaderText(PacketSource& source) {
  Packet p;
  for (int i = 0; i < 1000 && source.Next(p); ++i) {
    PageHeader h;
    if (!DecodeHeader(p, &h)) continue;
    std::string text;
    for (int k = 10; k < 42; ++k) text += static_cast<char>(StripParity(p[k]));
    return text;
  }
  return {};
}

TEST(OpenSource, KnownNamesAndErrors) {
  const std::string t42 = testing::TempDir() + "signal_source_short.t42";
  {
    Packet p{};
    BuildHeader(p, PageHeader{}, "RECORDED");
    std::ofstream out(t42, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(p.data()), 42);
    // One whole packet of 42 bytes plus 3 stray ones: the source must still open, with a warning
    // that mentions "3 bytes".
    out.write("xyz", 3);  // a torn last packet
  }
  struct Case {
    std::string signal;
    bool source;
    const char* header;   // expected in the first header text
    const char* error;    // expected part of the error message
    const char* warning;  // expected part of the warning
  };
  // "ts" lacks its colon and "Demo" has the wrong case, so both must be unknown; "none" is the one
  // row with neither a source nor an error.
  const Case cases[] = {
      {"demo", true, "MIRA", "", ""},
      {"demo2", true, "KANAL7", "", ""},
      {"t42:" + t42, true, "RECORDED", "", "3 bytes"},
      {"ts:" + std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo.ts:577", true,
       "TELEVIDEO", "", ""},
      {"ts:/no/such.ts:577", false, "", "/no/such.ts", ""},
      {"none", false, "", "", ""},
      {"t42:/no/such/file.t42", false, "", "/no/such/file.t42", ""},
      {"ts", false, "", "unknown signal source", ""},
      {"Demo", false, "", "unknown signal source", ""},
  };
  for (const Case& c : cases) {
    // Starts with old text to prove that OpenSource clears it.
    std::string error = "stale", warning;
    auto source = OpenSource(
        c.signal, [] { return 0.0; }, &error, &warning);
    EXPECT_EQ(source != nullptr, c.source) << c.signal;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.signal << ": " << error;
    // Every string contains the empty string, so the search above proves nothing for rows that
    // expect no error.
    if (*c.error == '\0') {
      EXPECT_TRUE(error.empty()) << c.signal << ": " << error;
    }
    EXPECT_NE(warning.find(c.warning), std::string::npos) << c.signal << ": " << warning;
    if (source != nullptr) {
      EXPECT_NE(FirstHeaderText(*source).find(c.header), std::string::npos) << c.signal;
    }
  }
  EXPECT_TRUE(IsRecordedSignal("t42:x.t42"));
  EXPECT_TRUE(IsRecordedSignal("ts:x.ts:576"));
  EXPECT_FALSE(IsRecordedSignal("demo"));
}

TEST(RecordSignal, RecordsTheDemoWithItsClockRunning) {
  const std::string path = testing::TempDir() + "signal_source_demo.t42";
  std::string error;
  // 3 s at the default 800 packets per second make 2400 packets.
  ASSERT_EQ(RecordSignal("demo", path, 3.0, 10 * 3600.0, &error), 2400) << error;

  auto recording = T42Source::Open(path, &error);
  ASSERT_NE(recording, nullptr) << error;
  EXPECT_EQ(recording->packet_count(), 2400u);
  EXPECT_TRUE(recording->warning().empty());

  // The same broadcast generated afresh with the same clock.
  long n = 0;
  // Repeats the clock of RecordSignal. n grows only after both packets are compared, so packet n
  // is generated at n / 800 s in both runs.
  DemoService fresh(DemoStation::kDemo, [&n] { return 10 * 3600.0 + n / 800.0; });
  std::vector<std::string> clocks;
  Packet got, want;
  for (; recording->Next(got); ++n) {
    fresh.Next(want);
    ASSERT_EQ(got, want) << n;
    PageHeader h;
    if (DecodeHeader(got, &h)) {
      std::string clock;
      // Bytes 34 to 41 are the last eight header characters, where the station shows the time.
      for (int k = 34; k < 42; ++k) clock += static_cast<char>(StripParity(got[k]));
      if (clocks.empty() || clocks.back() != clock) clocks.push_back(clock);
    }
  }
  EXPECT_EQ(n, 2400);
  // The last packet is number 2399, made at 2.99875 s, so 10:00:03 is not reached.
  const std::vector<std::string> expected = {"10:00:00", "10:00:01", "10:00:02"};
  EXPECT_EQ(clocks, expected);
}

TEST(RecordSignal, StopsAtTheEndOfARecordingAndReportsFailures) {
  const std::string in = testing::TempDir() + "signal_source_in.t42";
  const std::string out = testing::TempDir() + "signal_source_out.t42";
  std::string error;
  ASSERT_EQ(RecordSignal("demo2", in, 0.1, 0, &error), 80) << error;
  // Recording the recording for longer than it lasts copies it once.
  EXPECT_EQ(RecordSignal("t42:" + in, out, 5.0, 0, &error), 80) << error;
  std::ifstream a(in, std::ios::binary), b(out, std::ios::binary);
  const std::string bytes_a((std::istreambuf_iterator<char>(a)), {});
  const std::string bytes_b((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(bytes_a.size(), 80u * 42u);
  EXPECT_EQ(bytes_a, bytes_b);

  struct Case {
    std::string signal, path;
    const char* error;
  };
  // The three failures come from different stages: creating the output file, a signal without a
  // source, and the name check.
  const Case cases[] = {
      {"demo", "/no/such/dir/x.t42", "cannot create"},
      {"none", out, "no teletext"},
      {"bogus", out, "unknown signal source"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_EQ(RecordSignal(c.signal, c.path, 1.0, 0, &error), -1) << c.signal;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.signal << ": " << error;
  }
}

}  // namespace
}  // namespace broadcast
