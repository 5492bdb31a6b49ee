// State of the ui subsystem, one member of Program: the screen geometry, the
// window and menu tables, the keyboard state, the one input field, the four
// text tables and the help stack.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace miralux {

// Slot number 1..32 of the window table; 0 = no window.
using WindowHandle = uint16_t;
// Slot number 1..17 of the menu table; 0 = no menu.
using MenuHandle = uint16_t;
// Compact key code 0..50 (see MapKey); 50 = a global key ended a selection.
using KeyCode = uint8_t;
// scan code * 256 + character, letters upper-cased; 0 = no key.
using HotKey = uint16_t;

inline constexpr int kWindowSlots = 32;
inline constexpr int kMenuSlots = 17;
inline constexpr int kHelpStackDepth = 16;
inline constexpr size_t kHelpNameLength = 20;

// Named key codes.
inline constexpr KeyCode kKeyBackspace = 8;
inline constexpr KeyCode kKeyTab = 9;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyCtrlY = 25;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeyF1 = 28;
inline constexpr KeyCode kKeyUp = 40;
inline constexpr KeyCode kKeyDown = 41;
inline constexpr KeyCode kKeyEnd = 42;
inline constexpr KeyCode kKeyHome = 43;
inline constexpr KeyCode kKeyIns = 44;
inline constexpr KeyCode kKeyDel = 45;
inline constexpr KeyCode kKeyPgUp = 46;
inline constexpr KeyCode kKeyPgDn = 47;
inline constexpr KeyCode kKeyRight = 48;
inline constexpr KeyCode kKeyLeft = 49;
inline constexpr KeyCode kKeyGlobal = 50;

// A set of key codes 0..55 in seven bytes: code k is bit (k mod 8) of byte
// (k div 8).
struct KeySet {
  std::array<uint8_t, 7> bits{};

  constexpr KeySet() = default;
  constexpr KeySet(std::initializer_list<int> codes) {
    for (int k : codes) Add(k);
  }
  constexpr void Add(int k) {
    if (k >= 0 && k < 56) bits[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
  }
  constexpr bool Contains(int k) const {
    return k >= 0 && k < 56 && (bits[k / 8] & (1u << (k % 8))) != 0;
  }
};

struct WindowRecord {
  uint16_t saveX = 0, saveY = 0, saveWidth = 0, saveHeight = 0;
  uint16_t attribute = 0;
  uint16_t x = 0, y = 0, width = 0, height = 0;
  uint16_t textAttribute = 0;
  uint16_t baseAttribute = 0;
  uint16_t frameAttribute = 0;
  uint8_t frameKind = 0;
  uint8_t openFrameKind = 0;
  bool inUse = false;
};

struct WindowSlot {
  WindowRecord record;
  // Heap block of saveWidth * saveHeight cells (character, attribute), row
  // after row; owned by the slot while the window is open.
  uint8_t* save = nullptr;
};

// Scroll state is kept signed: a menu shown with fewer than one visible line
// (the hidden 40-column main menu) must move its highlight without wrapping.
struct MenuRecord {
  WindowHandle windowHandle = 0;
  uint16_t x = 0, y = 0;
  uint16_t width = 0;
  uint16_t count = 0;
  int visible = 0;
  // Heap blocks owned by the slot while the menu is defined: count * width
  // characters, and count hot keys.
  char* lines = nullptr;
  HotKey* hotKeys = nullptr;
  uint8_t normalAttribute = 0;
  uint8_t highlightAttribute = 0;
  int top = 0;
  int cursor = 0;
  int initialTop = 0;
  std::string title;
  std::string footer;
  uint8_t titlePosition = 0;
  uint8_t footerPosition = 0;
  uint8_t sideCharacter = ' ';
  bool inUse = false;
};

enum class FieldKind : uint16_t { kText = 0, kDigits = 1, kNumber = 2, kCharset = 9 };

// 256 characters in 32 bytes: character c is bit (c mod 8) of byte (c div 8).
struct CharSet {
  std::array<uint8_t, 32> bits{};

  void Add(uint8_t c) { bits[c / 8] |= static_cast<uint8_t>(1u << (c % 8)); }
  void AddRange(uint8_t first, uint8_t last) {
    for (int c = first; c <= last; ++c) Add(static_cast<uint8_t>(c));
  }
  bool Contains(uint8_t c) const { return (bits[c / 8] & (1u << (c % 8))) != 0; }
};

struct InputField {
  uint16_t x = 0, y = 0;
  uint16_t width = 0;
  uint8_t attribute = 0;
  uint16_t cursor = 0;
  FieldKind kind = FieldKind::kText;
  bool allowMinus = false;
  CharSet allowed;
  std::string text;
};

struct UiState {
  // Screen geometry: set by ToolkitInit and SetScreenMode.
  uint16_t ScreenSegment = 0xB800;
  uint16_t ScreenColumns = 80;
  uint16_t ScreenRows = 25;
  // Colour used for plain console output (fatal messages).
  uint8_t ConsoleAttribute = 0x07;

  std::array<WindowSlot, kWindowSlots> windows;  // slot n at index n - 1
  std::array<MenuRecord, kMenuSlots> menus;      // slot n at index n - 1

  // Keyboard.
  uint8_t LastScanCode = 0;
  // Heap block of GlobalKeyCount hot keys.
  HotKey* GlobalKeys = nullptr;
  uint16_t GlobalKeyCount = 0;
  uint16_t LastGlobalKey = 0;
  // Installed by whoever owns background work; called on every pass of the
  // key wait, also from inside itself when it waits for a key of its own.
  // The toolkit never changes it, and the hook must not replace itself while
  // it runs. Empty = nothing to do.
  std::function<void()> IdleHook;

  InputField field;

  // Text tables; the last entry of each can never be set.
  std::array<std::string, 26> ErrorTexts;
  std::array<std::string, 26> MessageTexts;
  std::array<std::string, 351> MenuTexts;
  std::array<std::string, 21> WindowTexts;

  std::array<std::string, kHelpStackDepth> HelpStack;
  int HelpDepth = 0;
};

}  // namespace miralux
