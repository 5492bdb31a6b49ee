/*
 * Pins down what ParseBoardSpec accepts, what it fills in and how it refuses. Tables drive the
 * single-address boards and the refusals, with a new spec for each row; the port-line form has its
 * own test because its result is a list of lines. A refusal is judged by a phrase in its error
 * text.
 */
#include "board/board_spec.h"

#include <gtest/gtest.h>

namespace board {
namespace {

using Kind = BoardSpec::Kind;

TEST(BoardSpecTest, ParsesPlacements) {
  struct Case {
    const char* text;
    Kind kind;
    uint16_t base;
  };
  // Addresses are hexadecimal in either case, with or without 0x; left out, elv and qz fall back
  // to 0x300. 0xFFFC is the top base for qz, whose four ports then end at 0xFFFF.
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
    BoardSpec spec;
    std::string error;
    ASSERT_TRUE(ParseBoardSpec(tc.text, spec, error)) << error;
    EXPECT_EQ(spec.kind, tc.kind);
    EXPECT_EQ(spec.base, tc.base);
  }
}

TEST(BoardSpecTest, ParsesPortLines) {
  BoardSpec spec;
  std::string error;
  ASSERT_TRUE(ParseBoardSpec("port", spec, error)) << error;
  EXPECT_EQ(spec.kind, Kind::kPortLines);
  EXPECT_EQ(spec.lines,
            (PortLinesSpec{{0x300, 0x01, true}, {0x300, 0x02, true}, {0x301, 0x01, false}}));
  // Parsing into the same spec must replace the three default lines, not add to them. A leading ~
  // gives true in the last field, and the mask is hexadecimal: c becomes 0x0C.
  ASSERT_TRUE(ParseBoardSpec("port:~0x330/80,330/0x40,~331/c", spec, error)) << error;
  EXPECT_EQ(spec.lines,
            (PortLinesSpec{{0x330, 0x80, true}, {0x330, 0x40, false}, {0x331, 0x0C, true}}));
}

TEST(BoardSpecTest, RejectsBadTextWithAReason) {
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
    BoardSpec spec;
    // A value that appears in no row, so a parser that stores an address before it has checked the
    // whole text is caught.
    spec.base = 0x1234;
    std::string error;
    EXPECT_FALSE(ParseBoardSpec(tc.text, spec, error));
    EXPECT_NE(error.find(tc.mentions), std::string::npos) << error;
    EXPECT_EQ(spec.base, 0x1234) << "spec untouched on error";
  }
}

}  // namespace
}  // namespace board
