// A made-up teletext service written out as a recording, sent the way real
// services send: magazines in parallel taking turns page by page, each
// magazine going round its pages in number order (small magazines come
// round sooner), carousels moving on a subpage each time they come up, a
// time-filling header at the end of every round of a magazine, and the
// clock running in every header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "broadcast/packet.h"
#include "broadcast/packet_format.h"

namespace fixture {

constexpr int kPacketsPerSecond = 800;

struct Version {
  uint16_t subcode = 0;
  std::vector<std::string> rows;  // rows 1.. (an empty string: row not sent)
};

struct ServicePage {
  int number = 0x100;  // magazine * 256 + tens * 16 + units
  // Sent in turn, one each time the page comes up.
  std::vector<Version> versions;
  // Times the page comes up in one round of its magazine, spread evenly.
  int slots = 1;
  // Sent straight after the page before it in its magazine's round, with
  // no page of another magazine in between (a few packets later).
  bool chained = false;
  // Above 0: not in the round at all, but sent every `period_seconds` from
  // `first_seconds` on, at its magazine's next turn.
  double period_seconds = 0;
  double first_seconds = 0;
  // The subcode is the time of day (hh:mm) of the page's last change, and
  // it changes every minute: `versions[0]` gives the rows, and the minute
  // is written into its first row.
  bool time_code = false;
};

// The 32 header characters of a page sent at `time_of_day` seconds.
using HeaderText = std::function<std::string(int page, double time_of_day)>;

struct ServicePlan {
  std::vector<ServicePage> pages;
  HeaderText header;
  double start_time_of_day = 0;
  // The recording runs at least this long, and on until every subpage has
  // been sent once.
  double min_seconds = 60;
};

// A subcode that reads as hh:mm.
inline uint16_t TimeSubcode(int hh, int mm) {
  return static_cast<uint16_t>((mm % 10) | ((mm / 10) << 4) | ((hh % 10) << 7) | ((hh / 10) << 11));
}

// The hh:mm:ss of `time_of_day` seconds, as two-digit fields.
struct Clock {
  int hh, mm, ss;
  explicit Clock(double time_of_day) {
    const long t = static_cast<long>(time_of_day) % 86400;
    hh = static_cast<int>(t / 3600);
    mm = static_cast<int>(t / 60 % 60);
    ss = static_cast<int>(t % 60);
  }
};

// The packets of the service, ending with a time-filling header of every
// magazine so that the last page of each has ended when the recording
// starts again.
inline std::vector<broadcast::Packet> WriteService(const ServicePlan& plan) {
  std::vector<broadcast::Packet> packets;
  auto now = [&packets] { return static_cast<double>(packets.size()) / kPacketsPerSecond; };
  auto send = [&](int number, const Version& version) {
    const int magazine = number >> 8;
    broadcast::PageHeader h;
    h.magazine = magazine;
    h.page = number & 0xFF;
    h.subcode = version.subcode;
    h.control = (number & 0xFF) == 0xFF ? 0 : broadcast::kErasePage;
    broadcast::Packet p;
    broadcast::BuildHeader(p, h, plan.header(number, plan.start_time_of_day + now()));
    packets.push_back(p);
    for (size_t r = 0; r < version.rows.size() && r < 23; ++r) {
      if (version.rows[r].empty()) continue;
      broadcast::BuildRow(p, magazine, static_cast<int>(r + 1), version.rows[r]);
      packets.push_back(p);
    }
  };
  auto filler = [&](int magazine) { send(magazine << 8 | 0xFF, Version{}); };

  // Each magazine's round: its pages in number order, a page of several
  // slots spread over the round; timed pages kept apart.
  struct Magazine {
    std::vector<size_t> round;  // indices into plan.pages
    std::vector<size_t> timed;
    std::vector<double> next_due;
    size_t at = 0;
  };
  std::vector<Magazine> magazines(9);
  for (size_t i = 0; i < plan.pages.size(); ++i) {
    const ServicePage& page = plan.pages[i];
    Magazine& m = magazines[page.number >> 8];
    if (page.period_seconds > 0) {
      m.timed.push_back(i);
      m.next_due.push_back(page.first_seconds);
    } else {
      m.round.push_back(i);
    }
  }
  for (Magazine& m : magazines) {
    const std::vector<size_t> once = m.round;
    for (size_t i : once) {
      const int slots = plan.pages[i].slots;
      for (int k = 1; k < slots; ++k) {
        // The k-th extra slot k/slots of the way round from the page itself.
        const auto self = std::find(m.round.begin(), m.round.end(), i) - m.round.begin();
        const size_t at = (static_cast<size_t>(self) + m.round.size() * k / slots) % m.round.size();
        m.round.insert(m.round.begin() + static_cast<long>(at) + 1, i);
      }
    }
  }

  // Every subpage must have been on the air once before the recording ends.
  std::vector<size_t> sent_count(plan.pages.size(), 0);
  auto all_sent = [&] {
    for (size_t i = 0; i < plan.pages.size(); ++i) {
      const ServicePage& page = plan.pages[i];
      if (sent_count[i] < (page.time_code ? 1 : page.versions.size())) return false;
    }
    return true;
  };
  auto send_page = [&](size_t i) {
    const ServicePage& page = plan.pages[i];
    if (page.time_code) {
      const Clock c(plan.start_time_of_day + now());
      Version v = page.versions.front();
      v.subcode = TimeSubcode(c.hh, c.mm);
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, " updated %02d:%02d", c.hh, c.mm);
      if (v.rows.empty()) v.rows.emplace_back();
      v.rows[0] = (v.rows[0] + stamp).substr(0, 40);
      send(page.number, v);
    } else {
      send(page.number, page.versions[sent_count[i] % page.versions.size()]);
    }
    ++sent_count[i];
  };

  while (now() < plan.min_seconds || !all_sent()) {
    for (int number = 1; number <= 8; ++number) {
      Magazine& m = magazines[number];
      bool turn_taken = false;
      for (size_t t = 0; t < m.timed.size() && !turn_taken; ++t) {
        if (now() < m.next_due[t]) continue;
        send_page(m.timed[t]);
        m.next_due[t] += plan.pages[m.timed[t]].period_seconds;
        turn_taken = true;
      }
      if (turn_taken || m.round.empty()) continue;
      do {
        send_page(m.round[m.at]);
        m.at = (m.at + 1) % m.round.size();
        if (m.at == 0) filler(number);
      } while (m.at != 0 && plan.pages[m.round[m.at]].chained);
    }
  }
  for (int number = 1; number <= 8; ++number) filler(number);
  return packets;
}

}  // namespace fixture
