// Where the decoder board sits on the PC, from a launcher option:
//   lpt1 | lpt2 | lpt3          printer-port adapter at 0x378, 0x278, 0x3B0
//   elv[:PORT] | qz[:PORT]      ELV or QZ card at PORT (default 300)
//   port[:SDAOUT,SCLOUT,SDAIN]  generic lines, each [~]PORT/MASK
//   none                        no board
// Port addresses and masks are hexadecimal, with or without "0x"; "~" marks
// an inverted line. The generic default is ~300/01,~300/02,301/01.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/port_adapters.h"

namespace board {

struct BoardPlacement {
  enum class Kind { kNone, kPrinterPort, kElv, kQz, kPortLines };
  Kind kind = Kind::kPrinterPort;
  uint16_t base = 0x278;  // printer port, ELV or QZ
  PortLinesSpec lines;    // generic lines
};

// Fills `placement` and returns true, or leaves it alone and returns false with a
// message in `error`.
bool ParseBoardPlacement(std::string_view text, BoardPlacement& placement, std::string& error);

}  // namespace board
