#include "board/board_placement.h"

#include <charconv>
#include <vector>

namespace board {
namespace {

constexpr std::string_view kUsage =
    "expected lpt1, lpt2, lpt3, elv[:PORT], qz[:PORT], port[:SDAOUT,SCLOUT,SDAIN] or none";

bool ParseHex(std::string_view text, uint32_t limit, uint32_t& value) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size() && value <= limit;
}

bool ParsePort(std::string_view text, uint16_t last_offset, uint16_t& port, std::string& error) {
  uint32_t value = 0;
  if (!ParseHex(text, 0xFFFFu - last_offset, value)) {
    error = "bad port address '" + std::string(text) + "' (hexadecimal, 0.." +
            std::to_string(0xFFFF - last_offset) + " in decimal)";
    return false;
  }
  port = static_cast<uint16_t>(value);
  return true;
}

bool ParseLine(std::string_view text, PortLineSpec& line, std::string& error) {
  const std::string whole(text);
  line.inverted = !text.empty() && text[0] == '~';
  if (line.inverted) text.remove_prefix(1);
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    error = "port line '" + whole + "' must be [~]PORT/MASK";
    return false;
  }
  if (!ParsePort(text.substr(0, slash), 0, line.port, error)) return false;
  uint32_t mask = 0;
  if (!ParseHex(text.substr(slash + 1), 0xFF, mask) || mask == 0) {
    error = "bad bit mask in port line '" + whole + "' (hexadecimal 01..FF)";
    return false;
  }
  line.mask = static_cast<uint8_t>(mask);
  return true;
}

}  // namespace

bool ParseBoardPlacement(std::string_view text, BoardPlacement& placement, std::string& error) {
  const size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const bool has_arg = colon != std::string_view::npos;
  const std::string_view arg = has_arg ? text.substr(colon + 1) : std::string_view();
  BoardPlacement result;

  struct Printer {
    std::string_view name;
    uint16_t base;
  };
  for (const Printer& p :
       {Printer{"lpt1", 0x378}, Printer{"lpt2", 0x278}, Printer{"lpt3", 0x3B0}}) {
    if (kind == p.name) {
      if (has_arg) {
        error = "'" + std::string(kind) + "' takes no address";
        return false;
      }
      result.kind = BoardPlacement::Kind::kPrinterPort;
      result.base = p.base;
      placement = result;
      return true;
    }
  }
  if (kind == "none") {
    if (has_arg) {
      error = "'none' takes no address";
      return false;
    }
    result.kind = BoardPlacement::Kind::kNone;
  } else if (kind == "elv" || kind == "qz") {
    result.kind = kind == "elv" ? BoardPlacement::Kind::kElv : BoardPlacement::Kind::kQz;
    result.base = 0x300;
    // The QZ card decodes four addresses from its base on.
    const uint16_t span = kind == "qz" ? 3 : 0;
    if (has_arg && !ParsePort(arg, span, result.base, error)) return false;
  } else if (kind == "port") {
    result.kind = BoardPlacement::Kind::kPortLines;
    if (has_arg) {
      std::vector<std::string_view> parts;
      std::string_view rest = arg;
      for (;;) {
        const size_t comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      if (parts.size() != 3) {
        error = "port lines need three entries SDAOUT,SCLOUT,SDAIN, got '" + std::string(arg) + "'";
        return false;
      }
      if (!ParseLine(parts[0], result.lines.sda_out, error) ||
          !ParseLine(parts[1], result.lines.scl_out, error) ||
          !ParseLine(parts[2], result.lines.sda_in, error)) {
        return false;
      }
    }
  } else {
    error = "unknown board '" + std::string(text) + "': " + std::string(kUsage);
    return false;
  }
  placement = result;
  return true;
}

}  // namespace board
