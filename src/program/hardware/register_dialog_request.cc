// Registers 2 and 4 of the register dialog: a page request by hand with the
// arrivals watched, and the page memory that register 4 names.
#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/display/render_page.h"
#include "program/driver/main_menu.h"
#include "program/hardware/decoder.h"
#include "program/hardware/register_dialog_parts.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux::register_dialog {

namespace {

constexpr uint8_t kEscCharacter = 27;

struct RequestTest {
  uint8_t memory = 0;
  PageNumber page = "100";
  std::string subcode = "****";
  bool mark = false;  // capture once instead of every transmission
  bool read = true;   // copy each arrival and show it
};

void RequestLines(Program& p, MenuHandle menu, const RequestTest& t) {
  SetPlainLine(p, menu, 1, MenuText(p, 114) + RightAligned(t.memory, 5));
  SetPlainLine(p, menu, 2, MenuText(p, 115) + "  " + t.page);
  SetPlainLine(p, menu, 3, MenuText(p, 116) + " " + t.subcode);
  SetPlainLine(p, menu, 4, MenuText(p, 117) + MenuText(p, t.mark ? 349 : 348));
  SetPlainLine(p, menu, 5, MenuText(p, 118) + OnOffWord(p, t.read));
}

void SubcodeEntry(Program& p, const Place& at, std::string& subcode) {
  WindowHandle w = OpenWindow(p, at.x + 5, at.Y + 7, 17, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 310));
  CharSet allowed;
  allowed.Add('*');
  allowed.AddRange('0', '9');
  allowed.AddRange('A', 'F');
  std::string text = subcode;
  KeyCode key = 0;
  EditCharset(p, w, 1, 4, 14, allowed, text, key);
  if (key == kKeyEnter) {
    text.resize(4, ' ');
    if (IsPageInputChar(text[0], '4') && IsPageInputChar(text[1], '0') &&
        IsPageInputChar(text[2], '0') && IsPageInputChar(text[3], '0'))
      subcode = text;
    else
      ShowError(p, at.x + 1, at.Y + 2, 4);
  }
  CloseWindow(p, w);
}

void ShowStatusMessage(Program& p, const Place& at, uint8_t status) {
  MessageBox(p, at.x + 1, at.Y + 2, 15, 1, 2, 11, ErrorText(p, 0), MessageText(p, 15 + status));
}

void ExecuteRequest(Program& p, const Place& at, const RequestTest& t) {
  const uint8_t m = t.memory;
  uint8_t& status = p.hardware.PageMemoryReadStatus[m];
  p.hardware.RegisterShadow[2] = m;
  if (m < kAcquisitionMemories) {
    // The poll must not give this page memory work of its own meanwhile,
    // nor hand it again the page it held last (requests go to the page
    // memory that holds the page): that would overwrite the test.
    SetScanEnabled(p, m, false);
    p.acquisition.records[m].requestedPage.clear();
    ShowMemoryPages(p);
  }
  WindowHandle w = OpenWindow(p, at.x + 5, at.Y + 8, 30, 5, 15, 3, 2, 2);
  WriteFrameText(p, w, 4, MenuText(p, t.read ? 205 : 201));
  WriteCenteredInWindow(p, w, 2, MenuText(p, 329) + " " + t.page);

  std::string subcode = t.subcode;
  if (t.mark) subcode[3] = static_cast<char>(static_cast<uint8_t>(subcode[3]) | 0x80);
  DecoderRequestPage(p, m, t.page, subcode);
  const PageNumber shownPage = p.driver.CurrentPage;
  p.driver.CurrentPage = t.page;

  uint8_t key = ' ';
  do {
    status = 0;
    key = ' ';
    bool arrived = false;
    do {
      AcquisitionPoll(p);
      if (KeyAvailable(p)) key = GetKey(p);
      arrived = DecoderPageArrived(p, m);
    } while (!arrived && key != kEscCharacter && status == 0);
    if (key == kEscCharacter) break;
    if (status == 0 && t.read) {
      DecoderReadPage(p, m);
      p.driver.CurrentPage = "---";
      // The dialog stands beside the page: draw it now, not when the page
      // area is next uncovered.
      RenderPage(p, 0);
    }
    // A copy that failed ends the test as a time-out does, with its message.
    if (status != 0) ShowStatusMessage(p, at, status);
  } while (status == 0 && !t.mark);

  p.driver.CurrentPage = shownPage;
  if (m < kAcquisitionMemories) {
    SetScanEnabled(p, m, at.scanEnabled[m]);
    ShowMemoryPages(p);
  }
  CloseWindow(p, w);
}

}  // namespace

void PageRequestTest(Program& p, const Place& at) {
  RequestTest t;
  // Register 2 is never sent as such; its entry keeps the page memory of
  // the last test between openings.
  uint8_t& remembered = p.hardware.RegisterShadow[2];
  t.memory = remembered & 0x07;
  remembered = 0;
  SubDialog d = OpenSubDialog(p, at, 2, 34, 6, 113);
  RequestLines(p, d.menu, t);
  ShowSubDialog(p, d, at.x, at.Y);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, d.menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    switch (line) {
      case 1:
        EnterPageMemory(p, at, at.Y + 5, t.memory);
        break;
      case 2: {
        KeyCode pageKey = 0;
        EnterPageNumber(p, at.x + 5, at.Y + 6, t.page, pageKey);
        break;
      }
      case 3:
        SubcodeEntry(p, at, t.subcode);
        break;
      case 4:
        t.mark = !t.mark;
        break;
      case 5:
        t.read = !t.read;
        break;
      default:
        ExecuteRequest(p, at, t);
        break;
    }
    RequestLines(p, d.menu, t);
  }
  CloseSubDialog(p, d);
}

void DisplayMemoryRegister(Program& p, const Place& at) {
  uint8_t& shadow = p.hardware.RegisterShadow[4];
  uint8_t w = shadow & 0x07;
  bool read = true;
  SubDialog d = OpenSubDialog(p, at, 4, 31, 3, 138);
  const auto lines = [&] {
    SetPlainLine(p, d.menu, 1, MenuText(p, 139) + RightAligned(w, 5));
    SetPlainLine(p, d.menu, 2, MenuText(p, 140) + OnOffWord(p, read));
  };
  lines();
  ShowSubDialog(p, d, at.x, at.Y + 3);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, d.menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    if (line == 1) {
      EnterPageMemory(p, at, at.Y + 5, w);
    } else if (line == 2) {
      read = !read;
    } else {
      if (read) {
        DecoderReadPage(p, w);
        RenderPage(p, 0);
      }
      shadow = w;
      if (!DecoderWriteRegister(p, 4)) ShowError(p, at.x + 1, at.Y + 4, 14);
      break;
    }
    lines();
  }
  CloseSubDialog(p, d);
}

}  // namespace miralux::register_dialog
