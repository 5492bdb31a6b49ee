#include "host/launcher_exit.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ExitExplanationTest, AnEndForWantOfMemorySaysSo) {
  pc::Heap roomy(400000);
  pc::Heap tight(20000);  // less than the page stores need
  pc::Heap refused(400000);
  void* block = nullptr;
  ASSERT_FALSE(refused.Allocate(500000, &block));
  struct Case {
    int status;
    const pc::Heap* heap;
    std::optional<uint32_t> free_memory;
    std::string says;
  } cases[] = {
      {203, &roomy, 1000,
       "miralux: runtime error 203: the program ran out of memory (--free-memory 1000 is too "
       "small; without the option it has 430080 bytes)\n"},
      {203, &roomy, std::nullopt, "miralux: runtime error 203: the program ran out of memory\n"},
      {1, &tight, 20000,
       "miralux: exit code 1: not enough free memory for the program "
       "(--free-memory 20000 is too small; without the option it has 430080 "
       "bytes)\n"},
      {1, &refused, std::nullopt, "miralux: exit code 1: not enough free memory for the program\n"},
      // Other ends explain themselves, or have other reasons.
      {1, &roomy, 1000, ""},
      {0, &tight, 20000, ""},
      {3, &tight, 20000, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExitExplanation(c.status, *c.heap, c.free_memory), c.says) << c.status;
}

}  // namespace
}  // namespace host
