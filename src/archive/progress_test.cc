#include "archive/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace archive {
namespace {

TEST(ProgressTest, DrawnOnATerminalOnlyAndWipedAtTheEnd) {
  std::ostringstream terminal;
  {
    Progress progress(terminal, true, std::chrono::milliseconds(0));
    progress.Update(1, 900, "exported as html");
    // Within a tenth of a second the line is not drawn again.
    progress.Update(2, 900, "exported as html");
    EXPECT_EQ(terminal.str(), "\r\033[K1 of 900 pages exported as html");
  }
  EXPECT_EQ(terminal.str(), "\r\033[K1 of 900 pages exported as html\r\033[K");

  std::ostringstream file;
  {
    Progress progress(file, false, std::chrono::milliseconds(0));
    progress.Update(1, 900, "exported as html");
  }
  EXPECT_EQ(file.str(), "");

  // Work that is done within the first moment shows nothing.
  std::ostringstream quick;
  {
    Progress progress(quick, true);
    progress.Update(900, 900, "exported as html");
  }
  EXPECT_EQ(quick.str(), "");
}

}  // namespace
}  // namespace archive
