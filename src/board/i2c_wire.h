// The two-wire bus between the PC's adapter and the decoder chip. Both lines
// are open-drain: a line is high unless some party pulls it low. The master
// (the adapter) drives SDA and SCL; the slave (the chip) drives SDA only, for
// acknowledges and read bits.
#pragma once

namespace board {

class I2cWire {
 public:
  // Told about every change of the line levels that the master causes.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnLinesChanged(bool sda, bool scl) = 0;
  };

  void SetListener(Listener* listener) { listener_ = listener; }

  // Master side; `released` = the party lets the line float high.
  // Inline: the adapters set both lines on every write, mostly unchanged.
  void SetMasterSda(bool released) {
    const bool old_sda = sda(), old_scl = scl();
    master_sda_ = released;
    Notify(old_sda, old_scl);
  }
  void SetMasterScl(bool released) {
    const bool old_sda = sda(), old_scl = scl();
    master_scl_ = released;
    Notify(old_sda, old_scl);
  }
  // Both lines at once, as one write of an adapter sets them; the listener
  // hears of SDA first, then of SCL, like two writes would tell it.
  void SetMasterLines(bool sda_released, bool scl_released) {
    if (sda_released != master_sda_) SetMasterSda(sda_released);
    if (scl_released != master_scl_) SetMasterScl(scl_released);
  }
  // Slave side. Changes made by the slave are not reported back to it.
  void SetSlaveSda(bool released) { slave_sda_ = released; }

  bool sda() const { return master_sda_ && slave_sda_; }
  bool scl() const { return master_scl_; }
  bool master_sda() const { return master_sda_; }

 private:
  void Notify(bool old_sda, bool old_scl) {
    if (listener_ != nullptr && (old_sda != sda() || old_scl != scl())) {
      listener_->OnLinesChanged(sda(), scl());
    }
  }

  bool master_sda_ = true;
  bool master_scl_ = true;
  bool slave_sda_ = true;
  Listener* listener_ = nullptr;
};

}  // namespace board
