// Pages whose subcode is the time of their last change: each update goes out
// under a new subcode (14:05, then 14:06 ...) and the old one is never sent
// again. Such a page has one subpage, its newest version. Whether a page is
// one is seen on the air: its subcodes read as times of day and replace one
// another, where the subpages of a carousel come round again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace miralux {

// Whether `subcode` reads as a time of day from 01:00 to 23:59 (hours in S4
// and S3, minutes in S2 and S1). Carousel numbers 0001..0079 do not: they
// would read as times just after midnight.
bool ReadsAsTime(uint16_t subcode);

// The subcodes one page has been seen with, in the order they came.
class SubcodeHistory {
 public:
  // One sighting of the page with `subcode`.
  void See(uint16_t subcode);
  // At least two subcodes, all of them times, none seen again once
  // another had come: each replaced the one before.
  bool TimeCoded() const;
  // Some subcode came again after another one: the page goes round.
  bool GoesRound() const { return goes_round_; }
  // The subcode first seen last; 0 when none was seen.
  uint16_t Newest() const { return order_.empty() ? 0 : order_.back(); }
  size_t Distinct() const { return order_.size(); }

 private:
  std::vector<uint16_t> order_;  // distinct subcodes by first sighting
  int32_t last_ = -1;
  bool goes_round_ = false;
};

}  // namespace miralux
