#include "program/acquisition/time_coded_pages.h"

#include <algorithm>

namespace miralux {

bool ReadsAsTime(uint16_t subcode) {
  const int minute_units = subcode & 0xF;
  const int minute_tens = (subcode >> 4) & 0x7;
  const int hour_units = (subcode >> 7) & 0xF;
  const int hour_tens = (subcode >> 11) & 0x3;
  const int hours = hour_tens * 10 + hour_units;
  return minute_units <= 9 && minute_tens <= 5 && hour_units <= 9 && hours >= 1 && hours <= 23;
}

void SubcodeHistory::See(uint16_t subcode) {
  if (last_ == subcode) return;
  const bool seen_before = std::find(order_.begin(), order_.end(), subcode) != order_.end();
  if (seen_before) {
    goes_round_ = true;
  } else {
    order_.push_back(subcode);
  }
  last_ = subcode;
}

bool SubcodeHistory::TimeCoded() const {
  return !goes_round_ && order_.size() >= 2 &&
         std::all_of(order_.begin(), order_.end(), ReadsAsTime);
}

}  // namespace miralux
