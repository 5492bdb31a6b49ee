#include "board/board_placement.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using Kind = BoardPlacement::Kind;

TEST(BoardPlacementTest, ParsesPlacements) {
  struct Case {
    const char* text;
    Kind kind;
    uint16_t base;
  };
  const Case cases[] = {
      {"lpt1", Kind::kPrinterPort, 0x378},
      {"lpt2", Kind::kPrinterPort, 0x278},
      {"lpt3", Kind::kPrinterPort, 0x3B0},
      {"elv", Kind::kElv, 0x300},
      {"elv:2E0", Kind::kElv, 0x2E0},
      {"elv:0x2e0", Kind::kElv, 0x2E0},
      {"qz", Kind::kQz, 0x300},
      {"qz:fffc", Kind::kQz, 0xFFFC},
      {"none", Kind::kNone, 0x278},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    BoardPlacement placement;
    std::string error;
    ASSERT_TRUE(ParseBoardPlacement(tc.text, placement, error)) << error;
    EXPECT_EQ(placement.kind, tc.kind);
    EXPECT_EQ(placement.base, tc.base);
  }
}

TEST(BoardPlacementTest, ParsesPortLines) {
  BoardPlacement placement;
  std::string error;
  ASSERT_TRUE(ParseBoardPlacement("port", placement, error)) << error;
  EXPECT_EQ(placement.kind, Kind::kPortLines);
  EXPECT_EQ(placement.lines,
            (PortLinesSpec{{0x300, 0x01, true}, {0x300, 0x02, true}, {0x301, 0x01, false}}));
  ASSERT_TRUE(ParseBoardPlacement("port:~0x330/80,330/0x40,~331/c", placement, error)) << error;
  EXPECT_EQ(placement.lines,
            (PortLinesSpec{{0x330, 0x80, true}, {0x330, 0x40, false}, {0x331, 0x0C, true}}));
}

TEST(BoardPlacementTest, RejectsBadTextWithAReason) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  const Case cases[] = {
      {"lpt4", "unknown board"},
      {"", "unknown board"},
      {"LPT2", "unknown board"},
      {"lpt2:378", "takes no address"},
      {"none:1", "takes no address"},
      {"elv:", "bad port address"},
      {"elv:xyz", "bad port address"},
      {"elv:10000", "bad port address"},
      {"qz:fffd", "bad port address"},  // its four addresses would not fit
      {"port:300/1,300/2", "three entries"},
      {"port:300/1,300/2,301/1,302/1", "three entries"},
      {"port:300,300/2,301/1", "must be [~]PORT/MASK"},
      {"port:300/0,300/2,301/1", "bad bit mask"},
      {"port:300/100,300/2,301/1", "bad bit mask"},
      {"port:300/1,300/2,zz/1", "bad port address"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.text);
    BoardPlacement placement;
    placement.base = 0x1234;
    std::string error;
    EXPECT_FALSE(ParseBoardPlacement(tc.text, placement, error));
    EXPECT_NE(error.find(tc.mentions), std::string::npos) << error;
    EXPECT_EQ(placement.base, 0x1234) << "placement untouched on error";
  }
}

}  // namespace
}  // namespace board
