// How the board's adapters let the chip take in the signal before a port
// access: the transmitter says until when nothing on the air changes (no
// packet due, the field counter standing), so an access in that span costs
// one compare; past it the board catches up.
#pragma once

#include "broadcast/transmitter.h"
#include "pc/clock.h"

namespace board {

class SignalSync {
 public:
  SignalSync(const pc::Clock& clock, const broadcast::Transmitter& transmitter)
      : clock_(clock), transmitter_(transmitter) {}
  SignalSync(const SignalSync&) = delete;
  SignalSync& operator=(const SignalSync&) = delete;

  // Called before every port access of the adapter. The machine's cost
  // account is machine time itself in virtual time, and within a few
  // milliseconds of it in wall time, where reading the host clock on every
  // access would cost more than the access.
  void Touch() {
    if (Behind()) [[unlikely]]
      CatchUpNow();
  }
  // Whether the chip has yet to take in some of the signal.
  bool Behind() const { return clock_.cost_micros() >= transmitter_.quiet_until_micros(); }
  // Out of line, so that the common path of a port access needs no stack
  // frame.
  [[gnu::noinline]] void CatchUpNow() { CatchUp(clock_.cost_micros()); }

 protected:
  ~SignalSync() = default;
  // Hands the chip the signal up to `now_micros`.
  virtual void CatchUp(uint64_t now_micros) = 0;

 private:
  const pc::Clock& clock_;
  const broadcast::Transmitter& transmitter_;
};

}  // namespace board
