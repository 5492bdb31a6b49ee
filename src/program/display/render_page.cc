#include "program/display/render_page.h"

#include "program/display/char_tables.h"
#include "program/display/national_font.h"
#include "program/display/national_sets.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux {
namespace {

constexpr int kPageRows = 24;
constexpr int kPageColumns = 40;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr int kStatusTextLength = 19;
constexpr int kStatusMenuText = 310;

// Teletext yellow and white are the bright PC colours: yellow is no brown,
// and a white colour code shows the same white as a row's start.
uint8_t TeletextForeground(uint8_t teletext_colour) {
  const uint8_t pc = kTeletextToPcColour[teletext_colour];
  return (teletext_colour == 3 || teletext_colour == 7) ? static_cast<uint8_t>(pc | 0x08) : pc;
}

// Mosaic bytes (parity bit aside): the blocks and the blank mosaic.
bool IsMosaicCell(uint8_t raw) {
  const uint8_t c = raw & 0x7F;
  return (c >= 0x20 && c <= 0x3F) || c >= 0x60;
}

const PageImage* ImageFor(Program& p, uint16_t index) {
  AcquisitionState& a = p.acquisition;
  if (index == 0) return a.WorkImages.empty() ? nullptr : &a.WorkImages[0];
  if (index > a.SubpageStore.size()) return nullptr;
  return &a.SubpageStore[index - 1];
}

// The spacing-attribute state of one row; every row starts afresh.
struct RowState {
  bool mosaic = false;
  bool hold = false;
  bool flash = false;
  uint8_t held = ' ';
  uint8_t attr = kWhiteOnBlack;

  void SetForeground(uint8_t teletext_colour) {
    attr = static_cast<uint8_t>((attr & kBackgroundBits) | TeletextForeground(teletext_colour) |
                                (flash ? kBlinkBit : 0));
  }

  // A held mosaic lasts only while the mode stays mosaic.
  void SetMosaic(bool on) {
    if (on != mosaic) held = ' ';
    mosaic = on;
  }

  // Applies spacing attribute `code` (0x00..0x1F) before its own cell.
  void Apply(uint8_t code, bool conceal_active) {
    if (code <= 0x07) {
      SetMosaic(false);
      SetForeground(code);
    } else if (code >= 0x10 && code <= 0x17) {
      SetMosaic(true);
      SetForeground(code - 0x10);
    } else {
      switch (code) {
        case 0x08:
          flash = true;
          attr |= kBlinkBit;
          break;
        case 0x09:
          flash = false;
          attr &= ~kBlinkBit;
          break;
        case 0x18:  // conceal: foreground becomes the background colour
          if (conceal_active) attr = static_cast<uint8_t>((attr & 0xF0) | ((attr >> 4) & 0x07));
          break;
        case 0x1C:
          attr &= ~kBackgroundBits;
          break;
        case 0x1D:
          attr = static_cast<uint8_t>((attr & ~kBackgroundBits) | ((attr & 0x07) << 4));
          break;
        case 0x1E:
          hold = true;
          break;
        case 0x1F:
          hold = false;
          break;
        default:
          break;
      }
    }
  }
};

}  // namespace

std::string SubcodeText(const PageImage& image) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(4, ' ');
  text[0] = kHex[image[kImageRow25 + 5] & 0x03];
  text[1] = kHex[image[kImageRow25 + 4] & 0x0F];
  text[2] = kHex[image[kImageRow25 + 3] & 0x07];
  text[3] = kHex[image[kImageRow25 + 2] & 0x0F];
  return text;
}

void RenderPage(Program& p, uint16_t index) {
  const PageImage* image = ImageFor(p, index);
  if (image == nullptr) return;
  const NationalSet set = PageNationalSet(*image, p.display.NationalGroup);
  const bool bank = set != NationalSet::kGerman && LoadNationalGlyphs(p, set);
  const PageCharTables tables = PageCharTablesFor(set, p.settings.UseVgaFont, bank);
  const bool conceal_active = p.display.ConcealActive;
  for (int row = 0; row < kPageRows; ++row) {
    RowState s;
    for (int column = 0; column < kPageColumns; ++column) {
      const uint8_t raw = (*image)[row * kPageColumns + column];
      const uint8_t v = s.mosaic ? tables.mosaic[raw] : tables.text[raw];
      uint8_t shown = v;
      // The section sign's screen code lies among the attribute codes; only
      // page bytes 0x00..0x1F (and their odd-parity forms) are attributes.
      if (v >= 0x20 || (raw & 0x7F) >= 0x20) {
        // Only a mosaic is held: letters within a mosaic run are not.
        if (s.mosaic && IsMosaicCell(raw)) s.held = v;
      } else {
        s.Apply(v, conceal_active);
        shown = (s.mosaic && s.hold) ? s.held : ' ';
      }
      PutCell(p, column + 1, row + 1, shown, s.attr);
    }
  }
  // The rows were written as console output, which leaves the cursor at the
  // start of line 25; later plain console output continues from there.
  SetCursorPos(p, 1, 25);
  const std::string status = p.ui.MenuTexts[kStatusMenuText] + " : " + SubcodeText(*image);
  WriteText(p, 1, 25, kStatusTextLength, kWhiteOnBlack, status);
}

void ShowPage(Program& p, uint16_t index) {
  p.acquisition.QueueScreenShown = false;
  if (!p.display.PageCovered) {
    RenderPage(p, index);
    return;
  }
  p.display.RenderPending = true;
  p.display.PendingPageNumber = p.driver.CurrentPage;
  p.display.PendingIndex = index;
}

}  // namespace miralux
