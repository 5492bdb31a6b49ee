// The keyboard: the key wait that runs the idle hook, the BIOS keyboard
// buffer read and written directly, key codes, hot keys and global keys.
#pragma once

#include <cstdint>
#include <string>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Waits for a key, calling the IdleHook on every pass before it looks at the
// keyboard. Returns the character; LastScanCode holds the scan code of an
// extended key (character 0) and is 0 otherwise.
uint8_t GetKey(Program& p);
bool KeyAvailable(Program& p);
// Discards all waiting keys (the hook runs once per key).
void FlushKeys(Program& p);
// Appends a key to the BIOS buffer as if typed; dropped when the buffer is
// full.
void PushKey(Program& p, uint8_t character, uint8_t scanCode);
// Puts a key ahead of the keys already waiting, so that a key which ended a
// menu and is handed on to an input comes before the keys typed after it.
void PushKeyFirst(Program& p, uint8_t character, uint8_t scanCode);

// Control character or extended scan code -> KeyCode (0 when unknown).
KeyCode MapKey(uint8_t value);

HotKey ParseKeyName(const std::string& name);
// 1-based index of (character with a..z upper-cased, scanCode) in table, or 0.
uint16_t HotKeyLookup(uint8_t character, uint8_t scanCode, const HotKey* table, size_t count);
// Comma-separated key names, taken as they stand.
void SetGlobalKeys(Program& p, const std::string& list);
void FreeGlobalKeys(Program& p);

constexpr uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace miralux
