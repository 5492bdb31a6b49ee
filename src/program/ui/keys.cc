/*
 * Reads and writes the keyboard ring buffer in the BIOS data area and turns its words into
 * characters, key codes and hot keys. GetKey is the central wait: it splits a key word into the
 * returned character and LastScanCode, which callers pass on to MapKey or HotKeyLookup.
 * ParseKeyName builds table entries in the same form that HotKeyLookup compares, with the
 * character in the low byte and the scan code in the high byte.
 */
#include "program/ui/keys.h"

#include <algorithm>
#include <vector>

#include "program/program.h"
#include "program/ui/decimal.h"
#include "program/ui/ui_heap.h"

namespace miralux {
namespace {

constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kHead = 0x1A, kTail = 0x1C, kStart = 0x80, kEnd = 0x82;

// Steps to the next two-byte slot. The end offset lies one past the last slot, so reaching it
// means going back to the start.
uint16_t NextSlot(Program& p, uint16_t offset) {
  offset = static_cast<uint16_t>(offset + 2);
  if (offset == p.machine.PeekWord(kBiosData, kEnd)) offset = p.machine.PeekWord(kBiosData, kStart);
  return offset;
}

}  // namespace

bool KeyAvailable(Program& p) {
  if (p.settings.ReleaseTimeSlice) p.machine.ReleaseTimeSlice();
  // The machine's own check compares head and tail and accounts the poll as
  // idle time.
  return p.machine.KeyAvailable();
}

uint8_t GetKey(Program& p) {
  for (;;) {
    if (p.ui.IdleHook) p.ui.IdleHook();
    // Checked after the hook, because the hook may itself read keys and empty the buffer.
    if (KeyAvailable(p)) break;
  }
  // Interrupts stay off so that the keyboard handler cannot change the buffer between these steps.
  // The word is read before the head moves, since a slot behind the head counts as free.
  p.machine.DisableInterrupts();
  const uint16_t head = p.machine.PeekWord(kBiosData, kHead);
  const uint16_t word = p.machine.PeekWord(kBiosData, head);
  p.machine.PokeWord(kBiosData, kHead, NextSlot(p, head));
  p.machine.EnableInterrupts();

  uint8_t character = static_cast<uint8_t>(word & 0xFF);
  uint8_t scan = static_cast<uint8_t>(word >> 8);
  // The separate cursor block of enhanced keyboards sends 0xE0.
  if (character == 0xE0 && scan >= 0x47 && scan <= 0x54) character = 0;
  // LastScanCode must be 0 for character keys, or a lookup with both values would miss: the word
  // 0x1E61 becomes 'a' with scan code 0.
  if (character != 0) scan = 0;
  p.ui.LastScanCode = scan;
  return character;
}

void FlushKeys(Program& p) {
  while (KeyAvailable(p)) GetKey(p);
}

void PushKey(Program& p, uint8_t character, uint8_t scanCode) {
  p.machine.DisableInterrupts();
  const uint16_t tail = p.machine.PeekWord(kBiosData, kTail);
  const uint16_t next = NextSlot(p, tail);
  // Head equal to tail means empty, so a tail that would catch up with the head means full.
  if (next != p.machine.PeekWord(kBiosData, kHead)) {
    p.machine.PokeWord(kBiosData, tail, static_cast<uint16_t>(scanCode << 8 | character));
    p.machine.PokeWord(kBiosData, kTail, next);
  }
  p.machine.EnableInterrupts();
}

// Takes out the waiting words, pushes the new key and then puts them back in order. If the buffer
// was full, the last of them no longer fits and is dropped.
void PushKeyFirst(Program& p, uint8_t character, uint8_t scanCode) {
  std::vector<uint16_t> waiting;
  while (p.machine.KeyAvailable()) waiting.push_back(p.machine.ReadKeyWord());
  PushKey(p, character, scanCode);
  for (uint16_t k : waiting)
    PushKey(p, static_cast<uint8_t>(k & 0xFF), static_cast<uint8_t>(k >> 8));
}

KeyCode MapKey(uint8_t value) {
  if (value <= 27) return value;
  // Function key scan codes 59 to 68 become 28 to 37, directly after the values that stand for
  // themselves.
  if (value >= 59 && value <= 68) return static_cast<KeyCode>(value - 59 + 28);
  switch (value) {
    case 133:
      return 38;
    case 134:
      return 39;
    case 72:
      return kKeyUp;
    case 80:
      return kKeyDown;
    case 79:
      return kKeyEnd;
    case 71:
      return kKeyHome;
    case 82:
      return kKeyIns;
    case 83:
      return kKeyDel;
    case 73:
      return kKeyPgUp;
    case 81:
      return kKeyPgDn;
    case 77:
      return kKeyRight;
    case 75:
      return kKeyLeft;
    default:
      return 0;
  }
}

HotKey ParseKeyName(const std::string& name) {
  if (name.empty()) return 0;
  if (name.size() == 1) return static_cast<uint8_t>(name[0]);
  if (name[0] == 'F') {
    const int32_t number = ParseDecimal(std::string_view(name).substr(1)).value_or(0);
    // F1 gives 59 in the high byte, 0x3B00. A number that cannot be parsed counts as 0.
    return static_cast<HotKey>(((number + 58) & 0xFF) << 8);
  }
  if (name == "CRI") return 75 << 8;
  if (name == "CLE") return 77 << 8;
  return 0;
}

uint16_t HotKeyLookup(uint8_t character, uint8_t scanCode, const HotKey* table, size_t count) {
  // Only the typed character is upper-cased, so a letter in the table has to be upper case to
  // match.
  const HotKey key = static_cast<HotKey>(scanCode << 8 | UpperAscii(character));
  for (size_t i = 0; i < count; ++i) {
    if (table[i] == key) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

void SetGlobalKeys(Program& p, const std::string& list) {
  FreeGlobalKeys(p);
  if (list.empty()) return;
  const size_t count = 1 + std::count(list.begin(), list.end(), ',');
  HotKey* keys = static_cast<HotKey*>(HeapBlock(p, static_cast<uint32_t>(count * 2)));
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t comma = list.find(',', start);
    // For the last name comma is npos, and substr takes the rest of the list. start then wraps to
    // 0, but the loop has ended.
    keys[i] = ParseKeyName(list.substr(start, comma - start));
    start = comma + 1;
  }
  p.ui.GlobalKeys = keys;
  p.ui.GlobalKeyCount = static_cast<uint16_t>(count);
}

void FreeGlobalKeys(Program& p) {
  HeapRelease(p, p.ui.GlobalKeys);
  p.ui.GlobalKeys = nullptr;
  p.ui.GlobalKeyCount = 0;
}

}  // namespace miralux
