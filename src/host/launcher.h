// The launcher `miralux`: builds the emulated PC with its decoder board and
// signal as the command line says, and runs the program on it in the
// terminal (wall-clock time) or headless from a script (virtual time).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "board/decoder_board.h"
#include "broadcast/packet.h"
#include "host/launcher_options.h"
#include "pc/machine.h"

namespace host {

using ProgramFunction = std::function<int(pc::Machine&)>;

// A decoder board on a machine, receiving a signal by name.
class SignalRig {
 public:
  SignalRig(pc::Machine& machine, const board::BoardPlacement& placement);

  // Switches to the signal `name` (see broadcast::OpenSource); false with
  // the reason in `error`, leaving the old signal on.
  bool Tune(const std::string& name, bool loop, std::string& error);
  // Switches to a signal opened beforehand (null: no signal).
  void Tune(std::unique_ptr<broadcast::PacketSource> source, bool loop);
  // The signal is lost.
  void Silence();

  board::DecoderBoard& board() { return board_; }

 private:
  pc::Machine& machine_;
  board::DecoderBoard board_;
};

// Where the script finds the board of a headless run: the board lives on
// the program's thread (so it goes before the machine does) and is reached
// only while the program waits for its turn.
struct RigSlot {
  SignalRig* rig = nullptr;
};

// `program` with a decoder board placed as `placement`, tuned to `source`
// (checked beforehand with CheckSignal) and published in `slot`.
ProgramFunction WithSignal(const board::BoardPlacement& placement, const std::string& source,
                           bool loop, RigSlot& slot, ProgramFunction program);

// The signal of a run. A live signal is opened once, before the run, to check
// it, and that same connection then feeds the board; others are opened by
// name when the program starts, on the machine's clock.
struct RunSignal {
  std::string name;
  bool loop = false;
  // How its lines reach the decoder (see broadcast::ParseLineDelivery).
  std::string delivery = "even";
  std::unique_ptr<broadcast::PacketSource> live;
};

// `program` with a decoder board placed as `placement`, receiving `signal`.
ProgramFunction WithRunSignal(const board::BoardPlacement& placement,
                              std::shared_ptr<RunSignal> signal, RigSlot& slot,
                              ProgramFunction program);

// Checks that the signal `name` can be opened; false with a message. A live
// signal is only checked for its form here: opening it would take its data.
bool CheckSignal(const std::string& name, std::string& error);

// The whole launcher: parses `args` (without the program name) and runs
// `program`. Returns the process exit status.
int RunLauncher(const std::vector<std::string>& args, const ProgramFunction& program,
                std::ostream& out, std::ostream& err);

}  // namespace host
