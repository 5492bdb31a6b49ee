/*
 * Puts the 13 glyphs of one national sub-set into the adapter's font memory, reading them from the
 * character set file. p.display.NationalBank records the loaded sub-set, so asking for it again
 * costs no file access. The whole bank is read before the font plane is opened, so a failed read
 * leaves both font and record unchanged.
 */
#include "program/display/national_font.h"

#include <array>

#include "program/display/national_glyphs.h"
#include "program/hardware/display_adapter.h"
#include "program/program.h"

namespace miralux {
namespace {

constexpr uint16_t kFontSegment = 0xA000;

bool ReadBank(pc::Dos& dos, NationalSet set, std::array<uint8_t, kNationalBankBytes>& bank) {
  pc::DosHandle handle = 0;
  if (dos.Open(kVgaFontFile, pc::DosOpenMode::kRead, &handle) != pc::kDosOk) return false;
  uint32_t got = 0;
  // A short read counts as failure, so a file that ends inside the bank is refused.
  const bool ok = dos.Seek(handle, static_cast<int32_t>(NationalBankOffset(set)),
                           pc::DosSeek::kStart) == pc::kDosOk &&
                  dos.Read(handle, bank.data(), kNationalBankBytes, &got) == pc::kDosOk &&
                  got == kNationalBankBytes;
  dos.Close(handle);
  return ok;
}

}  // namespace

bool LoadNationalGlyphs(Program& p, NationalSet set) {
  if (!p.settings.UseVgaFont) return false;
  const int wanted = static_cast<int>(set);
  if (p.display.NationalBank == wanted) return true;
  std::array<uint8_t, kNationalBankBytes> bank{};
  if (!ReadBank(p.machine.dos(), set, bank)) return false;
  FontPlaneOpen(p);
  for (int i = 0; i < kNationalPositionCount; ++i) {
    // Glyph code 0x0B starts at 11 * 32 = 352, though its index in the bank is 6.
    const uint16_t at = static_cast<uint16_t>(kNationalGlyphCodes[i] * kGlyphBytes);
    for (int b = 0; b < kGlyphBytes; ++b) {
      p.machine.Poke(kFontSegment, static_cast<uint16_t>(at + b), bank[i * kGlyphBytes + b]);
    }
  }
  FontPlaneClose(p);
  p.display.NationalBank = wanted;
  return true;
}

void ReloadNationalGlyphs(Program& p) {
  const int bank = p.display.NationalBank;
  // Without this reset LoadNationalGlyphs would take the bank as present and return early. If the
  // load fails, -1 stays.
  p.display.NationalBank = -1;
  if (bank >= 0) LoadNationalGlyphs(p, static_cast<NationalSet>(bank));
}

}  // namespace miralux
