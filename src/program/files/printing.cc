#include "program/files/printing.h"

#include <algorithm>
#include <bit>

#include "program/display/char_tables.h"
#include "program/display/code_page_437.h"
#include "program/display/national_sets.h"
#include "program/driver/main_menu.h"
#include "program/files/output_notice.h"
#include "program/files/page_file.h"
#include "program/files/printer_code_page.h"
#include "program/files/station_table.h"
#include "program/files/text_export.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr uint16_t kLpt1 = 0x378;
constexpr int kTextRows = 24;
constexpr int kRowLength = 40;

const std::string kCrLf = "\r\n";
// ESC/P: the text's own code page, PC437, as character table 1 (ESC ( t,
// whatever the printer's panel says) and in use (ESC t 1), with its
// control-area characters such as the section sign printable (ESC I 1);
// line spacing 10/72 inch, then condensed print.
const std::string kJobStart = std::string("\x1B\x28\x74\x03\x00\x01\x01\x00", 8) +
                              std::string("\x1B\x74\x01\x1B\x49\x01", 6) +
                              std::string("\x1B\x41\x0A\x1B\x32", 5) + kCrLf + "\x0F" + kCrLf;
// Condensed print off, control codes act again, line spacing back to 12/72
// inch.
const std::string kJobEnd = "\x12" + kCrLf + std::string("\x1B\x49\x00", 3) +
                            std::string("\x1B\x41\x0C\x1B\x32", 5) + kCrLf;
const std::string kFormFeed = "\x0C";

// False when the channel is not open or the bytes did not all get out.
bool PrinterSend(Program& p, const std::string& bytes) {
  const uint16_t handle = p.files.PrinterHandle;
  if (handle == 0) return false;
  uint32_t written = 0;
  return p.machine.dos().Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()),
                               &written) == pc::kDosOk &&
         written == bytes.size();
}

std::string TextRow(const Program& p, uint16_t k, int row) {
  const PageImage& image = p.acquisition.WorkImages[k];
  return std::string(image.begin() + row * kRowLength, image.begin() + (row + 1) * kRowLength);
}

// The whole print job; false when the printer stopped taking bytes. A page
// whose letters code page 437 lacks is printed in the table that has them,
// and the job leaves the printer at code page 437 as it found it.
bool SendSubpages(Program& p, uint16_t first, uint16_t last) {
  if (!PrinterSend(p, kJobStart)) return false;
  PrinterCodePage current = PrinterCodePage::kPc437;
  int groups = 0;
  while (first <= last) {
    const PrinterCodePage table = PrinterCodePageFor(
        PageNationalSet(p.acquisition.SubpageStore[first - 1], p.display.NationalGroup));
    std::string block;
    if (table != current) block += PrinterCodePageSelect(table);
    current = table;
    const int columns = std::min(3, last - first + 1);
    for (int c = 0; c < columns; ++c)
      PageAsText(p, static_cast<uint16_t>(first + c), static_cast<uint16_t>(c + 1), table);
    for (int row = 0; row < kTextRows; ++row) {
      for (int c = 0; c < columns; ++c) {
        block += TextRow(p, static_cast<uint16_t>(c + 1), row);
        if (c < 2) block += "  ";
      }
      block += kCrLf;
    }
    block += kCrLf;
    first = static_cast<uint16_t>(first + 3);
    if (++groups % 3 == 0) block += kFormFeed;
    if (!PrinterSend(p, block)) return false;
  }
  if (current != PrinterCodePage::kPc437 &&
      !PrinterSend(p, PrinterCodePageSelect(PrinterCodePage::kPc437))) {
    return false;
  }
  return PrinterSend(p, kJobEnd);
}

// One page byte as plain text: attribute codes (which switch mosaic mode)
// and mosaics become blanks, letters their form in `table`. Only the page
// byte says what is an attribute, so the section sign (0x15 in code page
// 437) is a letter like any other.
uint8_t TextByte(NationalSet set, uint8_t raw, bool& mosaic, PrinterCodePage table) {
  if (std::popcount(raw) % 2 == 0 && raw >= 0x80) return ' ';  // parity error
  const uint8_t c = raw & 0x7F;
  if (c < 0x20) {
    if (c <= 0x07) mosaic = false;
    if (c >= 0x10 && c <= 0x17) mosaic = true;
    return ' ';
  }
  if (mosaic && (c < 0x40 || c >= 0x60)) return ' ';
  if (table == PrinterCodePage::kPc437) {
    if (c == 0x7F) return TextCharTable[0x7F];
    return Cp437TextByte(TeletextUnicode(set, c));
  }
  if (c == 0x7F) return PrinterTextByte(table, Cp437ToUnicode(TextCharTable[0x7F]));
  return PrinterTextByte(table, TeletextUnicode(set, c));
}

bool WantedIn(const PageTable& list, uint16_t value) { return list[PageTableIndex(value)] != 0; }

// Step 4 of the batch output: the range typed by the user, each end shown
// in a notice box. False on Esc.
bool AskRange(Program& p, PageNumber& first, PageNumber& last, WindowHandle& firstBox,
              WindowHandle& lastBox) {
  KeyCode key = 0;
  firstBox = OpenNoticeBox(p, 45, 4, "", MenuText(p, 316));
  first = "100";
  EnterPageNumber(p, 52, 10, first, key);
  CloseWindow(p, firstBox);
  firstBox = OpenNoticeBox(p, 45, 4, MenuText(p, 316), first);
  if (key != kKeyEnter) return false;
  lastBox = OpenNoticeBox(p, 63, 5, "", MenuText(p, 317));
  last = first;
  EnterPageNumber(p, 64, 11, last, key);
  CloseWindow(p, lastBox);
  lastBox = OpenNoticeBox(p, 63, 5, MenuText(p, 317), last);
  return key == kKeyEnter;
}

// Step 6: the export file name; an existing file may be started anew.
bool AskExportFile(Program& p, WindowHandle& nameWindow, std::string& name) {
  nameWindow = OpenWindow(p, 46, 13, 32, 3, 0, 3, 2, 2);
  WriteFrameText(p, nameWindow, 1, MenuText(p, 273));
  KeyCode key = 0;
  name.clear();
  EditText(p, nameWindow, 1, 28, 14, name, key);
  if (key != kKeyEnter) return false;
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.empty() || static_cast<uint8_t>(name[0]) <= ' ') {
    ShowError(p, 45, 19, 5);
    return false;
  }
  uint8_t attributes = 0;
  if (p.machine.dos().GetAttributes(name, &attributes) == pc::kDosOk) {
    MenuHandle m = DefineMenuFromTable(p, 26, 2, 200);
    ShowMenu(p, 48, 17, 0, 1, 14, 3, 0, 7, m, 2, 2);
    uint16_t line = 1;
    KeyCode answer = 0;
    MenuSelect(p, m, KeySet{kKeyEnter, kKeyEsc}, line, answer);
    FreeMenu(p, m);
    if (answer == kKeyEnter && line == 2) p.machine.dos().Delete(name);
  }
  return true;
}

}  // namespace

void PrinterOpen(Program& p) {
  pc::Dos& dos = p.machine.dos();
  pc::DosHandle handle = 0;
  p.files.PrinterHandle = 0;
  if (dos.Open("LPT1", pc::DosOpenMode::kWrite, &handle) != pc::kDosOk) return;
  uint16_t info = 0;
  if (dos.GetDeviceInfo(handle, &info) == pc::kDosOk)
    dos.SetDeviceInfo(handle, static_cast<uint16_t>((info | pc::kDosDevRaw) & 0x00FF));
  p.files.PrinterHandle = handle;
}

bool PrinterReady(Program& p) {
  const uint16_t base = p.machine.PeekWord(0x40, 0x08);
  const uint8_t status = p.machine.In(static_cast<uint16_t>(base + 1));
  return (status & 0xE8) == 0xC8;
}

bool DecoderOnLpt1(const Program& p) {
  const Settings& s = p.settings;
  if (s.InterfaceLpt && s.BasePort == kLpt1) return true;
  return s.InterfacePort &&
         (s.SdaOutLine.port == kLpt1 || s.SdaInLine.port == kLpt1 || s.SclOutLine.port == kLpt1);
}

void PageAsText(Program& p, uint16_t n, uint16_t k) {
  PageAsText(p, n, k, PrinterCodePage::kPc437);
}

void PageAsText(Program& p, uint16_t n, uint16_t k, PrinterCodePage table) {
  const PageImage& page = p.acquisition.SubpageStore[n - 1];
  PageImage& text = p.acquisition.WorkImages[k];
  const NationalSet set = PageNationalSet(page, p.display.NationalGroup);
  for (int row = 0; row < kTextRows; ++row) {
    bool mosaic = false;
    for (int col = 0; col < kRowLength; ++col) {
      const int at = row * kRowLength + col;
      text[at] = TextByte(set, page[at], mosaic, table);
    }
  }
}

namespace {

// PrintSubpages without the closing notice; true when a job was printed.
bool PrintJob(Program& p, uint16_t first, uint16_t last) {
  if (DecoderOnLpt1(p)) {
    MessageBox(p, 46, 12, 15, 1, 2, 11, MessageText(p, 11), MessageText(p, 12));
    return false;
  }
  if (!PrinterReady(p)) {
    ShowError(p, 46, 12, 7);
    return false;
  }
  if (first < 1) first = 1;
  if (first > last) return false;
  const bool sent = SendSubpages(p, first, last);
  // The job leaves the PC now, also when it could not be finished.
  const bool done = p.machine.printer().Flush() && sent;
  // A spool that cannot be written or a print command that fails: the
  // printer is as good as not ready.
  if (!done) ShowError(p, 46, 12, 7);
  return done;
}

}  // namespace

void PrintSubpages(Program& p, uint16_t first, uint16_t last) {
  if (PrintJob(p, first, last)) ShowPrintNotice(p);
}

void OutputPageFiles(Program& p, const std::string& station) {
  const KeySet endKeys{kKeyEnter, kKeyEsc};
  KeyCode key = 0;

  MenuHandle kindMenu = DefineMenuFromTable(p, 20, 2, 207);
  uint16_t kind = 1;
  MenuRun(p, 48, 10, 0, kind, 15, 2, 11, 0, kindMenu, 2, 2, endKeys, key);
  FreeMenu(p, kindMenu);
  if (key != kKeyEnter) return;
  const bool exporting = kind == 1;

  MenuHandle scopeMenu =
      DefineMenu(p, 26, 2, 1, 4, exporting ? MenuText(p, 324) : MenuText(p, 325), MenuText(p, 201));
  SetMenuLine(p, scopeMenu, 1, MenuText(p, 211));
  SetMenuLine(p, scopeMenu, 2, MenuText(p, 212));
  uint16_t scope = 1;
  MenuRun(p, 48, 15, 0, scope, 15, 2, 11, 0, scopeMenu, 2, 2, endKeys, key);
  FreeMenu(p, scopeMenu);
  if (key != kKeyEnter) return;
  const bool withList = scope == 1;

  PageTable list{};
  bool loaded = false;
  StationListLoad(p, station, withList, loaded, list);
  // The user has seen why the list is missing.
  if (withList && !loaded) return;

  WindowHandle firstBox = 0, lastBox = 0, nameWindow = 0, progress = 0;
  auto closeAll = [&] {
    CloseWindow(p, progress);
    CloseWindow(p, nameWindow);
    CloseWindow(p, lastBox);
    CloseWindow(p, firstBox);
  };

  PageNumber first = "100", last = "899";
  if (!withList && !AskRange(p, first, last, firstBox, lastBox)) return closeAll();
  if (last < first) {
    ShowError(p, 49, 17, 4);
    return closeAll();
  }

  std::string name;
  if (exporting && !AskExportFile(p, nameWindow, name)) return closeAll();

  progress = OpenWindow(p, 52, 11, 25, 4, 15, 2, 2, 11);
  WriteFrameText(p, progress, 1, WindowText(p, 5));
  WriteCenteredInWindow(p, progress, 1, exporting ? MenuText(p, 318) : MenuText(p, 319));

  bool stop = false, failed = false, wrote = false;
  for (uint16_t v = PageValue(first); v <= PageValue(last) && !stop; ++v) {
    if (!WantedIn(list, v)) continue;
    uint16_t count = 0;
    PageFileLoad(p, PageText(v), station, p.acquisition.SubpageStore, count);
    if (count > 0) {
      WriteCenteredInWindow(p, progress, 2, PageText(v));
      if (exporting) {
        // The error box has told the user; the next page would fail alike.
        if (!TextExport(p, name, count)) stop = failed = true;
      } else {
        if (DecoderOnLpt1(p) || !PrinterReady(p)) stop = true;
        if (!PrintJob(p, 1, count)) failed = true;
      }
      wrote = wrote || !failed;
    }
    if (KeyAvailable(p) && (p.machine.ReadKeyWord() & 0xFF) == kKeyEsc) stop = true;
  }
  closeAll();
  // One notice for the whole batch, when it all went out.
  if (!wrote || failed) return;
  if (exporting)
    ShowExportNotice(p, name);
  else
    ShowPrintNotice(p);
}

}  // namespace miralux
