// Writes the program's character set file: the built-in 8 x 16 font with the
// teletext block mosaics at the codes the page display uses for them, then
// the glyph banks of the 13 national sub-sets.
//
//   make_font OUTPUT

#include <cstdio>
#include <fstream>
#include <vector>

#include "pc/machine.h"
#include "program/display/mosaic_font.h"
#include "program/display/national_glyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const miralux::CharacterSet set = miralux::BuildCharacterSet(pc::Machine::RomFont());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  const std::vector<uint8_t> banks = miralux::BuildNationalBanks(pc::Machine::RomFont());
  out.write(reinterpret_cast<const char*>(set.data()), static_cast<std::streamsize>(set.size()));
  out.write(reinterpret_cast<const char*>(banks.data()),
            static_cast<std::streamsize>(banks.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
