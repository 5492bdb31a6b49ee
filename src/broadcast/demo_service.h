// The demo broadcast: an endless, deterministic teletext signal of a made-up
// German station, generated from its page plan. Headers carry the station
// name, the page number, the date and the time of day the receiver's clock
// shows when the header goes out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/packet.h"

namespace broadcast {

// Seconds since midnight, fractional, as the machine's clock tells it.
using TimeOfDayFn = std::function<double()>;

struct DemoOptions {
  // Packets a second the transmitter sends: the generator measures
  // broadcast time in packets for subpage rotation and the 8/30 packet.
  int packets_per_second = 800;
  // A carousel subpage stays on the air at least this long (and is sent at
  // least once) before the next one follows.
  double subpage_seconds = 4.0;
  // The date shown in headers on the first day; it moves on when the time of
  // day passes midnight.
  int year = 1997, month = 5, day = 12;
  // Local time minus UTC in half hours, for the 8/30 packet (CEST = 4).
  int utc_offset_half_hours = 4;
};

class DemoService : public PacketSource {
 public:
  DemoService(DemoStation which, TimeOfDayFn time_of_day, DemoOptions options = {});
  ~DemoService() override;

  // Never ends.
  bool Next(Packet& packet) override;
  // Starts the broadcast again from its first packet, as at construction.
  bool Rewind() override;

  const DemoPlan& plan() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The 32 header characters: label, page number, weekday and date, clock.
std::string DemoHeaderText(const std::string& label, int page_number, int weekday, int day,
                           int month, double time_of_day,
                           HeaderStyle style = HeaderStyle::kStandard);

}  // namespace broadcast
