// A service as UK broadcasters sent teletext without TOP, generated as it
// goes out so that it can change with the time of day:
// - eight magazines in parallel, taking turns; each magazine sends its
//   pages back to back, so x01 always follows x00 directly, a page of rows
//   later, and x02 follows x01; lines of other data between the magazines'
//   turns make a pass of the service last about four seconds;
// - page 104 carries the time of its last change as subcode: a new version
//   every minute of the time of day, the old one never sent again;
// - page 203, a carousel of four subpages, one further each pass;
// - 104 and 203 go out on their own, between other data;
// - headers "UKTEXT xyz Mon 12 Jan" with the clock as hh:mm/ss.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "broadcast/packet.h"
#include "broadcast/packet_format.h"

namespace miralux::e2e {

class UkStyleService : public broadcast::PacketSource {
 public:
  static constexpr int kTimeCodedPage = 0x104;
  static constexpr int kCarouselPage = 0x203;
  static constexpr int kCarouselSubpages = 4;

  explicit UkStyleService(std::function<double()> time_of_day)
      : time_of_day_(std::move(time_of_day)) {}

  // Every page the service sends, as magazine * 256 + page.
  static std::vector<int> Pages() {
    std::vector<int> pages;
    for (int m = 1; m <= 8; ++m) {
      for (int page : {0x00, 0x01, 0x02}) pages.push_back(m << 8 | page);
    }
    pages.push_back(kTimeCodedPage);
    pages.push_back(kCarouselPage);
    return pages;
  }

  // The subcode of the time-coded page's version on the air at `seconds`
  // of the day: the minute it was changed last.
  static uint16_t VersionAt(double seconds) {
    const int minutes = static_cast<int>(seconds / 60) % (24 * 60);
    const int hh = minutes / 60, mm = minutes % 60;
    return static_cast<uint16_t>((hh / 10) << 11 | (hh % 10) << 7 | (mm / 10) << 4 | (mm % 10));
  }

  bool Next(broadcast::Packet& packet) override {
    if (next_ == packets_.size()) {
      packets_.clear();
      next_ = 0;
      Pass();
    }
    packet = packets_[next_++];
    return true;
  }
  bool Rewind() override { return true; }

 private:
  // The next pass of the magazines, one page after another.
  void Pass() {
    const double now = time_of_day_();
    const long seconds = static_cast<long>(now) % 86400;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02ld:%02ld/%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    broadcast::Packet between;
    broadcast::BuildRow(between, 8, 25, "");
    for (int m = 1; m <= 8; ++m) {
      for (int page : {0x00, 0x01, 0x02}) Page(m, page, 0, "", clock);
      // Other data between the magazines' turns (rows a decoder ignores).
      packets_.insert(packets_.end(), kLinesBetween, between);
      if (m == 1) {
        const uint16_t version = VersionAt(now);
        char text[32];
        std::snprintf(text, sizeof text, "version %04X", version);
        Page(1, 0x04, version, text, clock);
        packets_.insert(packets_.end(), kLinesBetween, between);
      }
      if (m == 2) {
        const int subpage = carousel_++ % kCarouselSubpages + 1;
        Page(2, 0x03, broadcast::CarouselSubcode(subpage), "subpage " + std::to_string(subpage),
             clock);
        packets_.insert(packets_.end(), kLinesBetween, between);
      }
    }
  }

  void Page(int magazine, int page, uint16_t subcode, const std::string& extra,
            const std::string& clock) {
    char number[8];
    std::snprintf(number, sizeof number, "%d%02X", magazine, page);
    broadcast::PageHeader h;
    h.magazine = magazine;
    h.page = page;
    h.subcode = subcode;
    h.control = broadcast::kErasePage;
    std::string text = std::string("UKTEXT ") + number + " Mon 12 Jan";
    text.resize(24, ' ');
    broadcast::Packet p;
    broadcast::BuildHeader(p, h, text + clock);
    packets_.push_back(p);
    for (int row = 1; row <= 20; ++row) {
      broadcast::BuildRow(
          p, magazine, row,
          "UKTEXT " + std::string(number) + " row " + std::to_string(row) + " " + extra);
      packets_.push_back(p);
    }
  }

  static constexpr int kLinesBetween = 200;

  std::function<double()> time_of_day_;
  std::vector<broadcast::Packet> packets_;
  size_t next_ = 0;
  int carousel_ = 0;
};

}  // namespace miralux::e2e
