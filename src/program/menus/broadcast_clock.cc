/*
 * Reads the clock in the page header again and again and compares each reading with the first as a
 * plain hhmmss number. The loop ends when the number has grown or a key waits. Only a difference
 * of exactly one passes the newest reading on to the PC clock.
 */
#include "program/menus/broadcast_clock.h"

#include <string>

#include "pc/machine.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/ui/keys.h"

namespace miralux {
namespace {

bool IsClockText(const std::string& text) {
  if (text.size() != 8) return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// hhmmss as one decimal number, each digit taken by its low four bits.
long ClockNumber(const std::string& text) {
  long value = 0;
  for (int i : {0, 1, 3, 4, 6, 7}) value = value * 10 + (text[i] & 0x0F);
  return value;
}

int TwoDigits(const std::string& text, int at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

bool SetClockFromBroadcast(Program& p) {
  const std::string first = DecoderReadClock(p);
  if (!IsClockText(first)) return false;
  const long t0 = ClockNumber(first);
  long t1 = t0;
  std::string last = first;
  while (true) {
    const std::string reading = DecoderReadClock(p);
    if (IsClockText(reading)) {
      t1 = ClockNumber(reading);
      last = reading;
    } else {
      // An unreadable reading counts as no change, so the wait goes on.
      t1 = t0;
    }
    if (t1 > t0 || KeyAvailable(p)) break;
  }
  if (KeyAvailable(p)) {
    FlushKeys(p);
    // Makes the test below fail even if the step came together with the key.
    t1 = t0;
  }
  // 10:20:59 to 10:21:00 is 102059 to 102100, a difference of 41, and is refused.
  if (t1 != t0 + 1) return false;
  return p.machine.SetTimeOfDay(TwoDigits(last, 0), TwoDigits(last, 3), TwoDigits(last, 6), 10);
}

}  // namespace miralux
