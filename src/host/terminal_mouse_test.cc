#include "host/terminal_mouse.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

constexpr uint16_t kEnter = 0x1C0D;

// A screen laid out as the main screen is: the page on the left half, a
// menu in its own colour on the right, its highlighted line in another.
class ClickTest : public testing::Test {
 protected:
  void SetUp() override { frame_.cells.assign(80 * 25, 0x0720); }
  void Put(int column, int row, const std::string& text, uint8_t attr) {
    for (unsigned char c : text) frame_.cells[row * frame_.columns + column++] = c | attr << 8;
  }
  ScreenFrame frame_;
};

TEST_F(ClickTest, APageNumberOnThePageGoesToThatPage) {
  Put(0, 0, "M0 100 MIRA   Mi 16.12.26  12:00:00", 0x07);
  Put(1, 5, "Weather 400  News 1234  Sport 120-129", 0x07);
  Put(1, 6, "TV 9001", 0x07);
  struct Case {
    int column, row;
    std::vector<uint16_t> keys;
  } cases[] = {
      {10, 5, {'4' | 0x0500, '0' | 0x0B00, '0' | 0x0B00, kEnter}},  // on its first digit
      {11, 5, {'4' | 0x0500, '0' | 0x0B00, '0' | 0x0B00, kEnter}},  // on its last
      {31, 5, {'1' | 0x0200, '2' | 0x0300, '0' | 0x0B00, kEnter}},  // a range starts a number
      {4, 0, {'1' | 0x0200, '0' | 0x0B00, '0' | 0x0B00, kEnter}},   // the header's own
      {19, 5, {}},  // four digits are no page number
      {5, 6, {}},   // nor is 900 of 9001, nor a number beginning with 9
      {3, 5, {}},   // a word
      {13, 5, {}},  // the blank after the number
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys = KeysForClick(frame_, c.column, c.row);
    EXPECT_EQ(keys.size(), c.keys.size()) << c.column << "," << c.row;
    for (size_t i = 0; i < keys.size() && i < c.keys.size(); ++i)
      EXPECT_EQ(keys[i] & 0xFF, c.keys[i] & 0xFF) << c.column << "," << c.row;
    if (!keys.empty()) {
      EXPECT_EQ(keys.back(), kEnter);
    }
  }
}

TEST_F(ClickTest, AMenuLineActsAsItsHotKey) {
  const uint8_t menu = 0x1E, highlight = 0x70, frame_attr = 0x1E;
  Put(44, 1, "\xC9\xCD\xCD Main menu \xCD\xCD\xBB", frame_attr);
  Put(44, 2, "\xBA + Next page        \xBA", menu);
  Put(44, 3, "\xBA", menu);
  Put(45, 3, " > Next subpage     ", highlight);
  Put(65, 3, "\xBA", menu);
  Put(44, 4, "\xBA F1 Help            \xBA", menu);
  Put(44, 5, "\xBA I Statistics       \xBA", menu);
  Put(44, 6, "\xBA   Text without key \xBA", menu);
  Put(44, 7, "\xBA", menu);
  struct Case {
    int column, row;
    std::vector<uint16_t> keys;
  } cases[] = {
      {55, 2, {0x0D2B}},  // "+": the key that types it
      {47, 3, {0x4D00}},  // ">" is the cursor right key, also on the highlighted line
      {50, 4, {0x3B00}},  // F1
      {63, 5, {0x1749}},  // "I" anywhere on its line
      {50, 6, {}},        // a line without a key
      {10, 2, {}},        // the page half holds no menu
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys = KeysForClick(frame_, c.column, c.row);
    ASSERT_EQ(keys.size(), c.keys.size()) << c.column << "," << c.row;
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys[i] & 0xFF, c.keys[i] & 0xFF) << c.column << "," << c.row;
    // Extended keys carry their scan code.
    if (!keys.empty() && (c.keys[0] & 0xFF) == 0) {
      EXPECT_EQ(keys[0], c.keys[0]);
    }
  }
}

TEST_F(ClickTest, FortyColumnCellsTakeTwoTerminalColumns) {
  frame_.columns = 40;
  frame_.cells.assign(40 * 25, 0x0720);
  Put(20, 3, "see 305", 0x07);
  for (int terminal_column : {48, 49, 52, 53}) {
    std::vector<uint16_t> keys = KeysForClick(frame_, terminal_column, 3);
    ASSERT_EQ(keys.size(), 4u) << terminal_column;
    EXPECT_EQ(keys[0] & 0xFF, '3');
    EXPECT_EQ(keys[2] & 0xFF, '5');
  }
  EXPECT_TRUE(KeysForClick(frame_, 46, 3).empty());
  EXPECT_TRUE(KeysForClick(frame_, 80, 3).empty());
  EXPECT_TRUE(KeysForClick(frame_, 48, 25).empty());
}

}  // namespace
}  // namespace host
