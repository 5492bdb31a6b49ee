/*
 * Turns a run of packets into finished page transmissions. Feed decodes each address; a header
 * closes the pages it ends and opens one in open_, and later rows of that magazine fill it until
 * Close moves it to done_ and files its rows in seen_. PagesSent and IsWholeTransmission look only
 * at closed pages, so the last page of a run shows up only after a later header has ended it.
 */
#include "broadcast/reference_receiver.h"

#include <algorithm>

#include "broadcast/hamming.h"
#include "broadcast/parity.h"

namespace broadcast {

void ReferenceReceiver::Feed(const Packet& packet, double at_seconds) {
  // Counted before the address check, so packets that are dropped still widen the header gaps.
  ++packets_;
  const int a = Hamming84Decode(packet[0]);
  const int b = Hamming84Decode(packet[1]);
  if (a < 0 || b < 0) return;
  const int magazine = (a & 7) == 0 ? 8 : (a & 7);
  // The two digits share the address: a = 9 and b = 2 give magazine 1 and row 1 | 4 = 5.
  const int row = (a >> 3) | (b << 1);
  if (row == 0) {
    if (last_header_ >= 0) header_gaps_.push_back(static_cast<int>(packets_ - last_header_));
    last_header_ = packets_;
    int n[8];
    bool readable = true;
    for (int i = 0; i < 8; ++i) {
      n[i] = Hamming84Decode(packet[2 + i]);
      readable = readable && n[i] >= 0;
    }
    const bool serial = n[7] >= 0 && (n[7] & 1);
    if (serial) {
      for (int m = 1; m <= 8; ++m) Close(m);
    } else {
      Close(magazine);
    }
    if (!readable) return;
    const int page = n[0] | (n[1] << 4);
    if (page == 0xFF) return;
    Transmission t;
    t.page = magazine * 256 + page;
    // Digits of 4, 3, 4 and 2 bits: 1, 2, 3, 1 give 1 | 32 | 384 | 2048 = 2465.
    t.subcode = static_cast<uint16_t>(n[2] | ((n[3] & 7) << 4) | (n[4] << 7) | ((n[5] & 3) << 11));
    t.erase = (n[3] & 8) != 0;
    for (int i = 10; i < 42; ++i) t.header_text += static_cast<char>(StripParity(packet[i]));
    for (auto& r : t.rows) r.fill(0x20);
    t.at_seconds = at_seconds;
    open_[magazine] = t;
    return;
  }
  if (row > 23) return;
  auto it = open_.find(magazine);
  if (it == open_.end()) return;
  std::copy(packet.begin() + 2, packet.end(), it->second.rows[row].begin());
  ++it->second.rows_sent;
}

void ReferenceReceiver::Close(int magazine) {
  auto it = open_.find(magazine);
  if (it == open_.end()) return;
  const Transmission& t = it->second;
  std::string rows;
  for (int r = 1; r <= 23; ++r) rows.append(t.rows[r].begin(), t.rows[r].end());
  seen_[{t.page, t.subcode}].insert(rows);
  done_.push_back(t);
  // Erased last, because t refers into this map entry.
  open_.erase(it);
}

std::map<int, std::set<uint16_t>> ReferenceReceiver::PagesSent() const {
  std::map<int, std::set<uint16_t>> pages;
  for (const Transmission& t : done_) {
    if (t.rows_sent > 0) pages[t.page].insert(t.subcode);
  }
  return pages;
}

bool ReferenceReceiver::IsWholeTransmission(int page, uint16_t subcode, const uint8_t* rows) const {
  auto it = seen_.find({page, subcode});
  if (it == seen_.end()) return false;
  return it->second.count(std::string(rows, rows + 23 * 40)) > 0;
}

}  // namespace broadcast
