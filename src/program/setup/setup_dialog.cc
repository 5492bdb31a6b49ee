/*
 * Runs the menus and small entry windows in which the user changes the program's Settings in
 * memory. SetupDialog is the root: it opens HardwareDialog, which leads on to the interface,
 * display and port line dialogs. The menus share one loop: refresh the lines that show a state,
 * wait in MenuSelect, leave on anything but Enter, otherwise act on the chosen line. Entries are
 * edited in a local copy and reach the settings only after a check, so a refused one changes
 * nothing. Some lines also act on the running program, such as resizing the page stores, starting
 * acquisition again or switching the display adapter.
 */
#include "program/setup/setup_dialog.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <functional>

#include "program/acquisition/acquisition_init.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/hardware/display_adapter.h"
#include "program/program.h"
#include "program/setup/setup_file.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

// The keys that end a menu selection. Each menu loop here treats Enter as "run this line" and
// whatever else ends the selection as "leave", so a key added to this set would close the menus
// unless the loops handle it.
const KeySet kEndKeys{kKeyEnter, kKeyEsc};

// The setup dialog's line that switches between fast and classic collection.
constexpr uint16_t kFastCollectionLine = 14;

// Yes/no colours of the setup dialog and of the hardware dialogs.
bool AskSetup(Program& p, uint16_t x, uint16_t y, bool defaultAnswer, const std::string& title) {
  return AskYesNo(p, x, y, 14, 3, 0, 7, 2, 2, defaultAnswer, title);
}
bool AskHardware(Program& p, uint16_t x, uint16_t y, bool defaultAnswer, const std::string& title) {
  return AskYesNo(p, x, y, 15, 1, 0, 7, 2, 2, defaultAnswer, title);
}

// A small window with texts on its top and bottom frames and a 2-digit
// number field; returns the key that ended the field.
KeyCode NumberWindow(Program& p, uint16_t x, uint16_t y, uint16_t width, uint8_t fg, uint8_t bg,
                     const std::string& top, const std::string& bottom, uint8_t fieldFg,
                     int32_t& value) {
  // The number is edited in place in the caller's variable. Its range is not checked here, because
  // the limits differ from setting to setting; each caller tests the value before it stores it.
  WindowHandle w = OpenWindow(p, x, y, width, 3, fg, bg, 2, 2);
  WriteFrameText(p, w, 1, top);
  WriteFrameText(p, w, 4, bottom);
  KeyCode key = 0;
  EditNumber(p, w, 1, 2, fieldFg, false, value, key);
  CloseWindow(p, w);
  return key;
}

std::string TrimRight(std::string s) {
  // A text of blanks only gives npos and is erased from position 0, leaving an empty string.
  // Otherwise the cut falls behind the last character that is not a blank: for "956 " that is
  // position 2, so erasing starts at 3.
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

// An empty text passes, since there is no character to fail. The callers therefore compare the
// length as well.
bool AllHexDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The whole text as a decimal number after leading blanks.
bool WholeDecimal(const std::string& s, uint32_t& value) {
  // Only leading blanks are skipped. A blank further on fails the digit test, so "12 4" is
  // refused, and callers have to trim trailing blanks first. On a refusal the value may already
  // hold the digits read so far, which is why the callers pass a local variable and not the
  // setting itself.
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  value = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = value * 10 + static_cast<uint32_t>(s[i] - '0');
  }
  return true;
}

// The characters that can be typed into a port or mask field. Lower-case digits are let in because
// HexEntryWindow converts the text to upper case before it is checked. The set limits single
// characters only; entries such as "9$56" can still be typed and are refused by the parsers.
CharSet HexFieldCharacters() {
  CharSet allowed;
  allowed.Add(' ');
  allowed.Add('$');
  allowed.AddRange('0', '9');
  allowed.AddRange('A', 'F');
  allowed.AddRange('a', 'f');
  return allowed;
}

std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- Setup dialog lines ------------------------------------------------------

void DirectoryEntry(Program& p) {
  pc::Dos& dos = p.machine.dos();
  WindowHandle w = OpenWindow(p, 44, 21, 36, 3, 14, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 288));
  WriteFrameText(p, w, 4, MenuText(p, 289));
  std::string entry = p.settings.PageFileDirectory;
  KeyCode key = 0;
  EditText(p, w, 1, 32, 15, entry, key);
  if (key == kKeyEnter) {
    // The entry is tested by changing into it, which moves the program's current directory. The
    // old one is remembered here and restored below, whether the entry was good or not.
    const std::string current = dos.CurrentDirectory();
    entry = TrimRight(entry);
    if (dos.ChangeDirectory(entry) != pc::kDosOk) {
      ShowError(p, 46, 11, 12);
    } else if (entry != p.settings.PageFileDirectory) {
      // The pages saved without a station belong to the old folder.
      PageFilesDelete(p, "");
      // Stored after the deletion, so that the settings still name the old folder while its page
      // files are being deleted.
      p.settings.PageFileDirectory = entry;
    }
    dos.ChangeDirectory(current);
  }
  CloseWindow(p, w);
}

// Gives the store's heap block back, if it has one, and resets the store to an empty one. Without
// the reset the store would keep pointing at released memory, and a second call would release the
// same block twice.
void ReleaseStore(Program& p, PageStore& store) {
  if (store.data() != nullptr) p.machine.heap().Release(store.data());
  store = PageStore();
}

// Changes the number of subpage slots by giving up the page stores and sizing them again. Scanning
// is switched off in each page memory first, so that nothing is collected into a store while it is
// being replaced, and each memory gets its former state back at the end. The new count must be in
// the settings before SizeStores runs, as it is not passed as an argument.
void ResizeStores(Program& p, uint16_t slots) {
  AcquisitionState& a = p.acquisition;
  bool scanning[kAcquisitionMemories];
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    scanning[m] = a.records[m].scanEnabled;
    SetScanEnabled(p, m, false);
  }
  for (PageStore& store : a.MemoryStore) ReleaseStore(p, store);
  ReleaseStore(p, a.SubpageStore);
  ReleaseStore(p, a.CompareStore);
  p.settings.MaxSubpages = slots;
  SizeStores(p);
  for (int m = 0; m < kAcquisitionMemories; ++m) SetScanEnabled(p, m, scanning[m]);
}

void SlotCountEntry(Program& p) {
  WindowHandle w = OpenWindow(p, 48, 20, 28, 3, 14, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 291));
  WriteFrameText(p, w, 4, "12 .. " + std::to_string(kMaxSubpageCapacity));
  int32_t value = p.settings.MaxSubpages;
  KeyCode key = 0;
  // An entry out of range is asked for again in the same window, until it fits or the user presses
  // Esc. Enter on the unchanged number also goes through ResizeStores, so the stores are rebuilt
  // even then.
  do {
    EditNumber(p, w, 1, 2, 15, false, value, key);
    if (key == kKeyEnter) {
      if (value >= 12 && value <= kMaxSubpageCapacity)
        ResizeStores(p, static_cast<uint16_t>(value));
      else
        ShowError(p, 46, 11, 4);
    }
  } while ((value < 12 || value > kMaxSubpageCapacity) && key != kKeyEsc);
  CloseWindow(p, w);
}

void PageMemoryList(Program& p, MenuHandle list, const std::string (&base)[kAcquisitionMemories]) {
  uint16_t& btt = p.settings.BttPageMemory;
  uint16_t line = static_cast<uint16_t>(btt + 1);
  ShowMenu(p, 48, 17, 0, line, 14, 3, 0, 7, list, 2, 9);
  for (;;) {
    // The lines are written again on each pass, so the mark moves to the memory just chosen while
    // the list stays open.
    for (int m = 0; m < kAcquisitionMemories; ++m)
      SetMenuLine(p, list, static_cast<uint16_t>(m + 1),
                  " , " + base[m] + (m == btt ? " MiraLux" : ""));
    KeyCode key = 0;
    MenuSelect(p, list, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    btt = static_cast<uint16_t>(line - 1);
  }
  // Only hidden, not freed: the list belongs to SetupDialog, which can open it again and frees it
  // at its own end.
  HideMenu(p, list);
}

void ScanStepEntry(Program& p) {
  int32_t value = p.settings.ScanStep;
  NumberWindow(p, 48, 20, 30, 14, 3, MenuText(p, 294), MenuText(p, 295), 15, value);
  if (value >= 11 && value <= 40)
    p.settings.ScanStep = static_cast<uint16_t>(value);
  else
    ShowError(p, 47, 11, 4);
}

void AlarmEntry(Program& p) {
  int32_t value = p.settings.SignalAlarmSeconds;
  KeyCode key = NumberWindow(p, 46, 20, 31, 14, 3, MenuText(p, 296),
                             "3 .. 60 s, 0 = " + MenuText(p, 347), 15, value);
  if (key != kKeyEnter) return;
  // 0 switches the alarm off, while 1 and 2 are refused like numbers above 60. AlarmEnabled is not
  // stored in the setup file and has to be kept in step with the seconds here.
  if (value == 0 || (value >= 3 && value <= 60)) {
    p.settings.SignalAlarmSeconds = static_cast<uint16_t>(value);
    p.settings.AlarmEnabled = value > 0;
    // The alarm counts from now.
    p.acquisition.ClockChangeTime = ClockSeconds(p);
  } else {
    ShowError(p, 47, 11, 4);
  }
}

void TimeLimitMenu(Program& p) {
  MenuHandle m = DefineMenuFromTable(p, 20, 3, 195);
  ShowMenu(p, 50, 17, 0, 1, 14, 3, 0, 7, m, 2, 9);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, m, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    // Points at the setting behind the chosen line, so that the three limits share one entry
    // window and one range check. The menu has the subpage limit before the one for other pages,
    // unlike the order in Settings.
    uint16_t* setting = nullptr;
    std::string title;
    switch (line) {
      case 1:
        setting = &p.settings.SinglePageTimeLimit;
        title = MenuText(p, 307);
        break;
      case 2:
        setting = &p.settings.SubpageTimeLimit;
        title = MenuText(p, 308);
        break;
      case 3:
        setting = &p.settings.OtherPageTimeLimit;
        title = MenuText(p, 309);
        break;
      default:
        // Continues the outer loop, so the null pointer is not used for a line without a setting.
        continue;
    }
    int32_t value = *setting;
    NumberWindow(p, 52, 21, 18, 15, 1, title, "15 .. 99 s", 14, value);
    if (value >= 15 && value <= 99)
      *setting = static_cast<uint16_t>(value);
    else
      ShowError(p, 49, 11, 13);
  }
  FreeMenu(p, m);
}

// Edits the refresh interval in minutes, though it is stored in seconds. The default of 600 s is
// shown as 10, and an entry of 30 is stored as 1800. Once a day is 86400 s, or 1440 minutes, and
// is shown as 0. Comparing with the number shown, not with the stored seconds, is what keeps an
// interval the field cannot express: 7200 s also appears as 0, and Enter on that 0 leaves it
// alone.
void RefreshEntry(Program& p) {
  // 0 stands for once a day; an interval longer than the two digits of the
  // field can show is shown as 0 too, and kept unless the user changes it.
  const int32_t minutes = static_cast<int32_t>(p.settings.BttRefreshSeconds / 60);
  const int32_t shown = minutes > 99 ? 0 : minutes;
  int32_t value = shown;
  const KeyCode key = NumberWindow(p, 48, 20, 25, 14, 3, MenuText(p, 297),
                                   "0(=" + MenuText(p, 347) + ") .. 99 min", 15, value);
  if (key == kKeyEsc || value == shown) return;
  p.settings.BttRefreshSeconds = value <= 0 ? 86400 : static_cast<uint32_t>(value) * 60;
}

// ---- Hardware dialog lines -----------------------------------------------------

enum Interface : uint16_t { kQz = 1, kLpt = 2, kElv = 3, kPort = 4 };

// Finds the menu line to start on. With none of the flags set, as after a setup file that names no
// known interface, it falls through to the generic port line.
uint16_t CurrentInterfaceLine(const Settings& s) {
  if (s.InterfaceQz) return kQz;
  if (s.InterfaceLpt) return kLpt;
  if (s.InterfaceElv) return kElv;
  return kPort;
}

void InterfaceMenu(Program& p) {
  Settings& s = p.settings;
  MenuHandle m = DefineMenuFromTable(p, 28, 4, 186);
  uint16_t line = CurrentInterfaceLine(s);
  ShowMenu(p, 47, 15, 0, line, 15, 2, 0, 7, m, 2, 2);
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, m, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    if (line < kQz || line > kPort) continue;
    // The addresses are asked for before the flags change and before AcquisitionInit, so the
    // search for the decoder already uses them. Esc in the address window keeps the old port but
    // does not cancel the choice of interface.
    if (line == kQz || line == kElv) PortAddressInput(p, 49, 21, 343, s.BasePort);
    if (line == kPort) PortLinesDialog(p);
    // All four flags are written together from the one line number, which keeps the rule that at
    // most one is set. The choice stays in the settings even when no decoder is found below.
    s.InterfaceQz = line == kQz;
    s.InterfaceLpt = line == kLpt;
    s.InterfaceElv = line == kElv;
    s.InterfacePort = line == kPort;
    // The new interface counts at once: the decoder is looked for again.
    if (!AcquisitionInit(p, false)) {
      p.driver.PageStatus = 2;
      ShowError(p, 20, 11, 3);
    }
  }
  FreeMenu(p, m);
}

void BitDelayEntry(Program& p) {
  int32_t value = p.settings.BitDelayCount;
  NumberWindow(p, 49, 21, 25, 15, 1, MenuText(p, 344), MenuText(p, 345) + " 1..99", 15, value);
  // An entry of 0 leaves the old count in place without an error message.
  if (value > 0) p.settings.BitDelayCount = static_cast<uint16_t>(value);
}

std::string OnOffWord(Program& p, bool on) { return on ? MenuText(p, 348) : MenuText(p, 349); }

}  // namespace

// Reads "$" with exactly three hexadecimal digits, or a decimal number up to 65535. "$3BC" gives
// 0x3BC and "956 " gives 956, but "$3B " is one digit short after trimming, and "3BC" without the
// "$" fails as a decimal number. The port is written only on success, so callers can pass the
// setting itself.
bool ParsePortAddress(const std::string& field, uint16_t& port) {
  const std::string entry = TrimRight(field);
  if (!entry.empty() && entry[0] == '$') {
    const std::string digits = entry.substr(1);
    if (digits.size() != 3 || !AllHexDigits(digits)) return false;
    port = PageValue(digits);
    return true;
  }
  uint32_t value = 0;
  if (!WholeDecimal(entry, value) || value > 0xFFFF) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// Reads "$" with exactly two hexadecimal digits, or a decimal number, and writes the mask only on
// success. The complement shows how many bits are clear: "$FE" leaves 0x01, a single bit, and is
// refused, while "$FF" leaves none and "$80" leaves seven, so both pass.
bool ParseMask(const std::string& field, uint8_t& mask) {
  const std::string entry = TrimRight(field);
  uint32_t value = 0;
  if (!entry.empty() && entry[0] == '$') {
    const std::string digits = entry.substr(1);
    if (digits.size() != 2 || !AllHexDigits(digits)) return false;
    // The zero in front brings the two digits to the three that port addresses hand to PageValue:
    // "80" is read as "080".
    value = PageValue("0" + digits);
  } else if (!WholeDecimal(entry, value)) {
    return false;
  }
  // Seven lines set would leave the one line for the bus on its own bit
  // the wrong way round.
  if (std::popcount(static_cast<uint8_t>(~value & 0xFF)) == 1) return false;
  // Only the low eight bits count, for the test above as well: 300 is 0x12C and is stored as 0x2C.
  mask = static_cast<uint8_t>(value & 0xFF);
  return true;
}

namespace {

// A hexadecimal ("$") or decimal entry in a small window, asked again after
// an error until `accept` takes it or the user presses Esc.
void HexEntryWindow(Program& p, uint16_t x, uint16_t y, int title, uint16_t width,
                    const std::string& shown,
                    const std::function<bool(const std::string&)>& accept) {
  WindowHandle w = OpenWindow(p, x, y, 28, 3, 15, 1, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, title));
  const CharSet allowed = HexFieldCharacters();
  for (;;) {
    // Each attempt starts from the original text again, not from the refused entry.
    std::string text = shown;
    KeyCode key = 0;
    EditCharset(p, w, 1, width, 14, allowed, text, key);
    // Esc is tested first, so accept is not called for a cancelled entry. That matters because
    // accept also stores the value when it takes the text.
    if (key == kKeyEsc || accept(UpperCase(text))) break;
    ShowError(p, 46, 8, 4);
  }
  CloseWindow(p, w);
}

}  // namespace

// Port 0x300 is shown as "$300" and 4096, too long for three hexadecimal digits, as "4096". From
// 10000 on the field starts empty; Esc then keeps the port, while Enter on the empty field is
// refused.
void PortAddressInput(Program& p, uint16_t x, uint16_t y, int title, uint16_t& port) {
  // Three hexadecimal digits reach 0xFFF; a larger port shows in decimal
  // while it fits the field.
  const std::string shown = port <= 0xFFF  ? "$" + PageText(port)
                            : port <= 9999 ? std::to_string(port)
                                           : std::string();
  HexEntryWindow(p, x, y, title, 4, shown,
                 [&port](const std::string& text) { return ParsePortAddress(text, port); });
}

void MaskInput(Program& p, uint16_t x, uint16_t y, int title, uint8_t& mask) {
  // The first of the three digits is dropped, as a mask needs only two: 0x80 becomes "080" and is
  // shown as "$80".
  HexEntryWindow(p, x, y, title, 3, "$" + PageText(mask).substr(1),
                 [&mask](const std::string& text) { return ParseMask(text, mask); });
}

void SetupDialog(Program& p, std::string_view firstKeys) {
  Settings& s = p.settings;
  PushHelp(p, "Setup.hel");
  // The lines of the menu text table, with the collection switch before
  // the save and help lines.
  MenuHandle menu = DefineMenu(p, 33, 16, 1, 4, MenuText(p, 60), MenuText(p, 61));
  for (uint16_t n = 1; n <= 13; ++n) SetMenuLine(p, menu, n, MenuText(p, 61 + n));
  SetMenuLine(p, menu, 15, MenuText(p, 75));
  SetMenuLine(p, menu, 16, MenuText(p, 76));
  std::string base[kAcquisitionMemories];
  for (int m = 0; m < kAcquisitionMemories; ++m)
    base[m] = MenuText(p, 152) + " " + std::to_string(m);
  // Wide enough for the marked line: " " + base + " MiraLux".
  const size_t listWidth = std::max<size_t>(24, base[0].size() + 9);
  MenuHandle memoryList =
      DefineMenu(p, static_cast<uint16_t>(listWidth), 4, 1, 4, MenuText(p, 185), MenuText(p, 151));
  ShowMenu(p, 44, 1, 0, 1, 15, 1, 0, 7, menu, 2, 12);
  uint16_t line = 1;
  for (;;) {
    // One key is pushed per pass, directly before the menu waits for input. With "DHS" the H is
    // pushed only after the dialog opened by D has returned, so that dialog cannot swallow it.
    // Pushing them all at once would feed the later keys to the first entry field.
    if (!firstKeys.empty()) {
      PushKey(p, static_cast<uint8_t>(firstKeys.front()), 0);
      firstKeys.remove_prefix(1);
    }
    // Written on each pass, so the line shows the new state right after it was switched.
    SetMenuLine(p, menu, kFastCollectionLine,
                MenuText(p, 334) + " " + OnOffWord(p, s.FastCollection));
    KeyCode key = 0;
    MenuSelect(p, menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    switch (line) {
      case 1:
        DirectoryEntry(p);
        break;
      case 2:
        HardwareDialog(p);
        break;
      case 3:
        // Asked the other way round: "off?" with the current state as answer.
        s.QueueMode = !AskSetup(p, 46, 20, !s.QueueMode, MenuText(p, 290));
        break;
      case 4:
        SlotCountEntry(p);
        break;
      case 5:
        s.CompareWithSaved = AskSetup(p, 49, 20, s.CompareWithSaved, MenuText(p, 292));
        break;
      case 6:
        s.AcquireInPageMemory0 = AskSetup(p, 46, 20, s.AcquireInPageMemory0, MenuText(p, 293));
        break;
      case 7:
        PageMemoryList(p, memoryList, base);
        break;
      case 8:
        ScanStepEntry(p);
        break;
      case 9:
        AlarmEntry(p);
        break;
      case 10:
        TimeLimitMenu(p);
        break;
      case 11:
        RefreshEntry(p);
        break;
      case 12:
        s.SortTitleList = AskSetup(p, 46, 20, s.SortTitleList, MenuText(p, 298));
        break;
      case 13:
        s.ReleaseTimeSlice = AskSetup(p, 49, 20, s.ReleaseTimeSlice, MenuText(p, 299));
        break;
      case kFastCollectionLine:
        // Takes effect at once: the page memories change hands as they
        // finish their requests.
        s.FastCollection = !s.FastCollection;
        break;
      case 15:
        SaveSetup(p);
        break;
      case 16:
        p.display.PageCovered = true;
        ShowHelp(p, 8, 3, 18);
        p.display.PageCovered = false;
        break;
      default:
        break;
    }
  }
  FreeMenu(p, memoryList);
  FreeMenu(p, menu);
  PopHelp(p);
}

// Offers the settings that concern the hardware. Its help file is pushed on entry and popped on
// the way out, so the help of the calling dialog is current again afterwards.
void HardwareDialog(Program& p) {
  PushHelp(p, "Hardware.Hel");
  MenuHandle menu = DefineMenuFromTable(p, 28, 5, 177);
  ShowMenu(p, 48, 10, 0, 1, 14, 3, 0, 7, menu, 2, 2);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    switch (line) {
      case 1:
        InterfaceMenu(p);
        break;
      case 2:
        DisplaySettingsDialog(p);
        break;
      case 3:
        BitDelayEntry(p);
        break;
      case 4:
        // The decoder gets it at its next start.
        p.settings.Register1Bit6Off =
            AskHardware(p, 43, 20, p.settings.Register1Bit6Off, MenuText(p, 346));
        break;
      case 5:
        ShowHelp(p, 8, 3, 18);
        break;
      default:
        break;
    }
  }
  FreeMenu(p, menu);
  PopHelp(p);
}

void DisplaySettingsDialog(Program& p) {
  // Lines 1..3: a setting, switched at once on the adapter.
  struct DisplaySwitch {
    // The number of the line's text, to which the word for on or off is added.
    int text;
    // A pointer to a member of Settings, so one table row can both read and switch its flag.
    bool Settings::*flag;
    void (*on)(Program&);
    void (*off)(Program&);
  };
  static constexpr DisplaySwitch kSwitches[] = {
      {172, &Settings::UseVgaFont, LoadVgaFont, RestoreRomFont},
      {173, &Settings::EightDotCharacters, SetEightDotCells, SetNineDotCells},
      {174, &Settings::BrightColours, SetBrightPalette, SetNormalPalette},
  };
  Settings& s = p.settings;
  PushHelp(p, "VGAEINST.Hel");
  MenuHandle menu = DefineMenu(p, 34, 4, 1, 4, MenuText(p, 170), MenuText(p, 171));
  SetMenuLine(p, menu, 4, MenuText(p, 175));
  uint16_t line = 1;
  ShowMenu(p, 45, 13, 0, line, 15, 2, 0, 7, menu, 2, 2);
  for (;;) {
    for (uint16_t k = 0; k < 3; ++k) {
      const DisplaySwitch& d = kSwitches[k];
      SetMenuLine(p, menu, k + 1, MenuText(p, d.text) + " " + OnOffWord(p, s.*d.flag));
    }
    KeyCode key = 0;
    MenuSelect(p, menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    if (line >= 1 && line <= 3) {
      // Menu lines start at 1 and table rows at 0. A new switch needs a row here as well as the
      // line limits in this loop, the menu size and the place of the help line changed.
      const DisplaySwitch& d = kSwitches[line - 1];
      // The flag is turned over first, so the choice below sees the new state: EightDotCharacters
      // going from false to true calls SetEightDotCells.
      s.*d.flag = !(s.*d.flag);
      (s.*d.flag ? d.on : d.off)(p);
    } else if (line == 4) {
      ShowHelp(p, 8, 3, 18);
    }
  }
  FreeMenu(p, menu);
  PopHelp(p);
}

void PortLinesDialog(Program& p) {
  Settings& s = p.settings;
  MenuHandle menu = DefineMenuFromTable(p, 26, 9, 220);
  ShowMenu(p, 51, 12, 0, 1, 15, 5, 0, 7, menu, 2, 2);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    // Three lines per port line: its port address, its mask and whether it
    // is inverted, with the entry texts 235.. in the same order.
    PortLine* const port_lines[] = {&s.SdaOutLine, &s.SdaInLine, &s.SclOutLine};
    if (line < 1 || line > 9) continue;
    PortLine& target = *port_lines[(line - 1) / 3];
    const uint16_t text = static_cast<uint16_t>(234 + line);
    switch ((line - 1) % 3) {
      case 0:
        PortAddressInput(p, 50, 16, text, target.port);
        break;
      case 1:
        MaskInput(p, 50, 16, text, target.mask);
        break;
      default:
        target.inverted = AskHardware(p, 50, 16, target.inverted, MenuText(p, text));
        break;
    }
  }
  FreeMenu(p, menu);
}

}  // namespace miralux
