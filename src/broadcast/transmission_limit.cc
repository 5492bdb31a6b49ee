#include "broadcast/transmission_limit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "broadcast/hamming.h"
#include "broadcast/looped_source.h"
#include "broadcast/signal_source.h"

namespace broadcast {
namespace {

struct OnAir {
  bool active = false;
  uint16_t page = 0;
  uint16_t subpage = 0;
};

// How many of `count` things make `fraction` of them, rounded up (at least
// one).
size_t QuantileCount(size_t count, double fraction) {
  const auto index = static_cast<size_t>(fraction * static_cast<double>(count) + 0.999999);
  return std::clamp<size_t>(index, 1, count);
}

// The time by which `fraction` of `times` had come; -1 when empty.
double Quantile(std::vector<double> times, double fraction) {
  if (times.empty()) return -1;
  std::sort(times.begin(), times.end());
  return times[QuantileCount(times.size(), fraction) - 1];
}

}  // namespace

size_t TransmissionLimit::subpage_count() const {
  size_t count = 0;
  for (const auto& [page, subpages] : complete) count += subpages.size();
  return count;
}

std::set<uint16_t> TransmissionLimit::Subpages(uint16_t page) const {
  std::set<uint16_t> result;
  const auto it = complete.find(page);
  if (it == complete.end()) return result;
  for (const auto& [subpage, time] : it->second) result.insert(subpage);
  return result;
}

bool DecimalPage(uint16_t page) {
  return page >= 0x100 && page <= 0x8FF && (page & 0x0F) <= 9 && ((page >> 4) & 0x0F) <= 9;
}

TransmissionLimit MeasureTransmissionLimit(PacketSource& source, uint64_t packets,
                                           int packets_per_second, const PageFilter& filter) {
  TransmissionLimit limit;
  std::array<OnAir, 8> on_air{};
  auto end = [&](OnAir& air, double now) {
    if (!air.active) return;
    air.active = false;
    if (!filter(air.page)) return;
    auto& times = limit.complete[air.page];
    if (!times.count(air.subpage)) times[air.subpage] = now;
  };
  Packet packet{};
  for (uint64_t i = 0; i < packets && source.Next(packet); ++i) {
    const double now = static_cast<double>(i) / packets_per_second;
    const int a = Hamming84Decode(packet[0]);
    const int b = Hamming84Decode(packet[1]);
    if (a < 0 || b < 0) continue;
    const int magazine = a & 7;
    const int row = (a >> 3) | (b << 1);
    if (row != 0) continue;
    std::array<int, 8> nibble{};
    for (int k = 0; k < 8; ++k) nibble[k] = Hamming84Decode(packet[2 + k]);
    const bool serial = nibble[7] >= 0 && (nibble[7] & 1);
    for (int m = 0; m < 8; ++m) {
      if (serial || m == magazine) end(on_air[m], now);
    }
    OnAir& air = on_air[magazine];
    air.active = false;
    if (std::any_of(nibble.begin(), nibble.begin() + 6, [](int n) { return n < 0; })) continue;
    if (nibble[0] == 0xF && nibble[1] == 0xF) continue;  // time filler
    air.active = true;
    air.page =
        static_cast<uint16_t>((magazine == 0 ? 8 : magazine) << 8 | nibble[1] << 4 | nibble[0]);
    air.subpage = static_cast<uint16_t>(nibble[2] + 10 * (nibble[3] & 7) + 100 * nibble[4] +
                                        1000 * (nibble[5] & 3));
  }
  std::vector<double> pages, subpages;
  for (const auto& [page, times] : limit.complete) {
    double last = 0;
    for (const auto& [subpage, time] : times) {
      subpages.push_back(time);
      last = std::max(last, time);
    }
    pages.push_back(last);
  }
  limit.all_pages = Quantile(pages, 1.0);
  limit.ninety_percent = Quantile(pages, 0.9);
  limit.all_subpages = Quantile(subpages, 1.0);
  limit.ninety_percent_subpages = Quantile(subpages, 0.9);
  return limit;
}

BusFloor MeasureBusFloor(const TransmissionLimit& limit, const BusCosts& costs) {
  BusFloor floor;
  if (limit.complete.empty()) return floor;
  std::vector<double> ready;
  std::vector<size_t> subpages_of_page;
  for (const auto& [page, times] : limit.complete) {
    for (const auto& [subpage, time] : times) ready.push_back(time);
    subpages_of_page.push_back(times.size());
  }
  std::sort(ready.begin(), ready.end());
  double bus_free = costs.startup_seconds;
  for (double time : ready) bus_free = std::max(bus_free, time) + costs.read_seconds;
  floor.all_pages = bus_free;

  std::sort(subpages_of_page.begin(), subpages_of_page.end());
  size_t reads = 0;
  for (size_t i = 0; i < QuantileCount(subpages_of_page.size(), 0.9); ++i)
    reads += subpages_of_page[i];
  floor.ninety_percent =
      std::max(limit.ninety_percent,
               costs.startup_seconds + costs.read_seconds * static_cast<double>(reads));
  return floor;
}

bool MeasureSignalLimit(const std::string& signal, double seconds, TransmissionLimit& limit,
                        std::string* error, const PageFilter& filter) {
  constexpr int kPacketsPerSecond = 800;
  uint64_t sent = 0;
  auto time_of_day = [&sent] {
    return 12 * 3600.0 + static_cast<double>(sent) / kPacketsPerSecond;
  };
  std::unique_ptr<PacketSource> source = OpenSource(signal, time_of_day, error);
  if (!source) return false;
  LoopedSource looped(std::move(source));
  struct Counting : PacketSource {
    PacketSource& inner;
    uint64_t& sent;
    Counting(PacketSource& i, uint64_t& s) : inner(i), sent(s) {}
    bool Next(Packet& packet) override {
      ++sent;
      return inner.Next(packet);
    }
    bool Rewind() override { return inner.Rewind(); }
  } counting(looped, sent);
  limit = MeasureTransmissionLimit(counting, static_cast<uint64_t>(seconds * kPacketsPerSecond),
                                   kPacketsPerSecond, filter);
  return true;
}

}  // namespace broadcast
