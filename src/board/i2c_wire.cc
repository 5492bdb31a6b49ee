/*
 * Changes one master-driven line at a time and calls the listener only if sda() or scl() then
 * reads differently from before, so repeating a level causes no event.
 */
#include "board/i2c_wire.h"

namespace board {

void I2cWire::SetMasterSda(bool released) {
  const bool old_sda = sda(), old_scl = scl();
  master_sda_ = released;
  Notify(old_sda, old_scl);
}

void I2cWire::SetMasterScl(bool released) {
  const bool old_sda = sda(), old_scl = scl();
  master_scl_ = released;
  Notify(old_sda, old_scl);
}

void I2cWire::Notify(bool old_sda, bool old_scl) {
  if (listener_ != nullptr && (old_sda != sda() || old_scl != scl())) {
    listener_->OnLinesChanged(sda(), scl());
  }
}

}  // namespace board
