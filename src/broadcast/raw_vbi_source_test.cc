/*
 * Tests the raw VBI reader against the writer: packets are turned into samples, sliced again and
 * compared bit by bit, with and without noise and in two layouts. SliceAgain does this work and
 * returns counts, and each test sets its own limits on them. The remaining tests cover the parsing
 * of signal strings and files that cannot be opened as a source.
 */
#include "broadcast/raw_vbi_source.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>

#include "broadcast/live_test_support.h"

namespace broadcast {
namespace {

using live_test::T42File;

TEST(RawVbiSource, FormatsAreParsed) {
  struct Case {
    const char* signal;
    const char* path;
    int samples, lines, bits, rate, start0, start1;
    const char* error;
  };
  // The second row has a colon but no '=', so the colon belongs to the path. 12 bits lies within
  // the parsed range but is neither 8 nor 16, and "start=7" lacks the second field.
  const Case cases[] = {
      {"tape.vbi", "tape.vbi", 2048, 32, 8, 35468950, 7, 320, ""},
      {"c:/tape.vbi", "c:/tape.vbi", 2048, 32, 8, 35468950, 7, 320, ""},
      {"tape.vbi:samples=1440,lines=36,bits=16,rate=27000000,start=6+318", "tape.vbi", 1440, 36, 16,
       27000000, 6, 318, ""},
      {"tape.vbi:bits=12", "", 0, 0, 0, 0, 0, 0, "bad raw VBI format item \"bits=12\""},
      {"tape.vbi:speed=2", "", 0, 0, 0, 0, 0, 0, "unknown raw VBI format item \"speed=2\""},
      {"tape.vbi:start=7", "", 0, 0, 0, 0, 0, 0, "bad raw VBI format item \"start=7\""},
  };
  for (const Case& c : cases) {
    std::string path, error;
    RawVbiFormat f;
    const bool ok = SplitRawVbiSignal(c.signal, &path, &f, &error);
    EXPECT_EQ(ok, *c.error == 0) << c.signal << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.signal << ": " << error;
      continue;
    }
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(f.samples_per_line, c.samples);
    EXPECT_EQ(f.lines_per_frame, c.lines);
    EXPECT_EQ(f.bits, c.bits);
    EXPECT_EQ(f.sampling_rate, c.rate);
    EXPECT_EQ(f.start[0], c.start0);
    EXPECT_EQ(f.start[1], c.start1);
  }
}

// Result of one write and slice. Bits and bit errors count matched lines only, 336 bits each, so a
// lost line does not spoil the error rate.
struct RoundTrip {
  size_t lines = 0;
  size_t missing = 0;  // lines the slicer did not find
  size_t bit_errors = 0;
  size_t bits = 0;
};

// Generates raw VBI from the packets with noise, slices it again and
// compares line by line.
RoundTrip SliceAgain(const std::vector<Packet>& packets, const RawVbiFormat& format, unsigned noise,
                     const std::string& name) {
  const std::string path = testing::TempDir() + name;
  std::string error;
  // The fixed seed gives each run the same noise.
  EXPECT_TRUE(WriteRawVbi(packets, format, 16, noise, 1234, path, &error)) << error;
  auto source = RawVbiSource::Open(path, format, &error);
  EXPECT_NE(source, nullptr) << error;
  RoundTrip r;
  // EXPECT_NE does not stop the function, so a null source has to be caught before it is used.
  if (!source) return r;
  std::vector<Packet> got;
  Packet p;
  while (source->Next(p)) got.push_back(p);
  r.lines = got.size();
  // Lines come in order; a lost line shifts the rest.
  size_t g = 0;
  for (const Packet& want : packets) {
    size_t errors = 0;
    if (g < got.size())
      for (size_t i = 0; i < want.size(); ++i)
        errors += std::bitset<8>(want[i] ^ got[g][i]).count();
    // More than 40 differing bits of 336 means this packet was lost. g stays put, so the same
    // sliced line is tried against the next packet: of A, B, C with B lost, B fails against C and
    // then C matches.
    if (g >= got.size() || errors > 40) {
      ++r.missing;
      continue;
    }
    r.bit_errors += errors;
    r.bits += want.size() * 8;
    ++g;
  }
  std::remove(path.c_str());
  return r;
}

TEST(RawVbiSource, RawSamplesOfARecordingSliceBackToItsLines) {
  const std::vector<Packet> packets = T42File(576);
  ASSERT_FALSE(packets.empty());
  RawVbiFormat format;
  // Clean, and with the noise of a worn tape.
  const RoundTrip clean = SliceAgain(packets, format, 0, "raw_clean.vbi");
  EXPECT_EQ(clean.lines, packets.size());
  EXPECT_EQ(clean.missing, 0u);
  EXPECT_EQ(clean.bit_errors, 0u);
  const RoundTrip noisy = SliceAgain(packets, format, 40, "raw_noisy.vbi");
  // With no matched line the rate is 1, which fails the check below instead of dividing by zero.
  const double ber = noisy.bits ? static_cast<double>(noisy.bit_errors) / noisy.bits : 1;
  std::printf(
      "raw VBI round trip, noise amplitude 40: %zu of %zu lines, %zu bit errors in %zu bits "
      "(BER %.2e)\n",
      packets.size() - noisy.missing, packets.size(), noisy.bit_errors, noisy.bits, ber);
  // The division rounds down, so with fewer than 100 packets none may be missing.
  EXPECT_LE(noisy.missing, packets.size() / 100);
  EXPECT_LT(ber, 1e-3);
}

TEST(RawVbiSource, OtherLayoutsByFormat) {
  const std::vector<Packet> packets = T42File(599);
  RawVbiFormat format;
  std::string error;
  // 36 lines make 18 a field. The 16 that SliceAgain fills run from 6 to 21 and from 318 to 333,
  // within the teletext limits.
  ASSERT_TRUE(ParseRawVbiFormat("samples=1440,rate=27000000,lines=36,start=6+318", &format, &error))
      << error;
  const RoundTrip r = SliceAgain(packets, format, 0, "raw_bt601.vbi");
  EXPECT_EQ(r.missing, 0u);
  EXPECT_EQ(r.bit_errors, 0u);
}

TEST(RawVbiSource, FilesThatHoldNoFrameAreRefused) {
  const std::string small = testing::TempDir() + "raw_small.vbi";
  std::FILE* f = std::fopen(small.c_str(), "wb");
  std::fputs("short", f);
  std::fclose(f);
  std::string error;
  // Five bytes against the default frame of 2048 * 32 * 1 = 65536. The file opens, so the size
  // check must refuse it, while the missing path below fails earlier, at opening.
  EXPECT_EQ(RawVbiSource::Open(small, RawVbiFormat{}, &error), nullptr);
  EXPECT_NE(error.find("holds not even one frame of 65536 bytes"), std::string::npos) << error;
  EXPECT_EQ(RawVbiSource::Open("/no/such.vbi", RawVbiFormat{}, &error), nullptr);
  EXPECT_NE(error.find("cannot open raw VBI file /no/such.vbi"), std::string::npos) << error;
  std::remove(small.c_str());
}

}  // namespace
}  // namespace broadcast
