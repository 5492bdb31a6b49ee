#include "broadcast/t42_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "broadcast/packet_format.h"

namespace broadcast {
namespace {

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = testing::TempDir() + "t42_" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<uint8_t> Packets(int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    Packet p{};
    BuildRow(p, 1 + i % 8, 1 + i % 23, "packet " + std::to_string(i));
    bytes.insert(bytes.end(), p.begin(), p.end());
  }
  return bytes;
}

std::vector<Packet> ReadAll(PacketSource& source) {
  std::vector<Packet> out;
  Packet p;
  while (source.Next(p)) out.push_back(p);
  return out;
}

TEST(T42Source, ReadsPacketsInOrderAndRewinds) {
  const std::vector<uint8_t> bytes = Packets(5);
  std::string error;
  auto source = T42Source::Open(WriteFile("five", bytes), &error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_TRUE(source->warning().empty());
  EXPECT_EQ(source->packet_count(), 5u);
  for (int round = 0; round < 2; ++round) {
    const std::vector<Packet> got = ReadAll(*source);
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(std::equal(got[i].begin(), got[i].end(), bytes.begin() + 42 * i)) << i;
    }
    EXPECT_TRUE(source->Rewind());
  }
}

TEST(T42Source, TruncatedLastPacketIsIgnoredWithAWarning) {
  std::vector<uint8_t> bytes = Packets(3);
  bytes.resize(bytes.size() - 10);  // 2 whole packets + 32 bytes
  std::string error;
  auto source = T42Source::Open(WriteFile("truncated", bytes), &error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(ReadAll(*source).size(), 2u);
  EXPECT_NE(source->warning().find("32 bytes"), std::string::npos) << source->warning();
}

TEST(T42Source, UnusableFilesGiveAnErrorNamingTheFile) {
  struct Case {
    const char* name;
    size_t size;  // bytes written; SIZE_MAX = do not create the file
    const char* expect;
  };
  const Case cases[] = {
      {"empty", 0, "empty"},
      {"short", 41, "no whole packet"},
      {"missing", SIZE_MAX, "cannot open"},
  };
  for (const Case& c : cases) {
    std::string path = testing::TempDir() + "t42_absent_" + c.name;
    std::remove(path.c_str());
    if (c.size != SIZE_MAX) path = WriteFile(c.name, std::vector<uint8_t>(c.size, 0x15));
    std::string error;
    EXPECT_EQ(T42Source::Open(path, &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_EQ(T42Source::Open(testing::TempDir(), &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(T42Source, RecordedBroadcastCarriesItsTopTableHeader) {
  std::string error;
  auto source = T42Source::Open(
      std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo-pid576.t42", &error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_TRUE(source->warning().empty());
  int headers = 0;
  bool found = false;
  Packet p;
  while (source->Next(p)) {
    PageHeader h;
    if (!DecodeHeader(p, &h)) continue;
    ++headers;
    if (h.magazine != 1 || h.page != 0xF0) continue;
    found = true;
    // Subcode 3F20: S4 = 3, S3 = F, S2 = 2, S1 = 0.
    EXPECT_EQ(h.subcode & 0x0F, 0);
    EXPECT_EQ((h.subcode >> 4) & 0x07, 2);
    EXPECT_EQ((h.subcode >> 7) & 0x0F, 0xF);
    EXPECT_EQ(h.subcode >> 11, 3);
    std::string text;
    for (int i = 10; i < 42; ++i) text += static_cast<char>(p[i] & 0x7F);
    EXPECT_NE(text.find("TELEVIDEO"), std::string::npos) << text;
    // The clock in the last 8 characters: hh:mm:ss.
    const std::string clock = text.substr(24);
    EXPECT_EQ(clock[2], ':') << clock;
    EXPECT_EQ(clock[5], ':') << clock;
  }
  EXPECT_TRUE(found);
  EXPECT_GT(headers, 10);
}

}  // namespace
}  // namespace broadcast
