// The TOP decoding operations of the acquisition poll, on work image 0.
#include "program/acquisition/page_store.h"
#include "program/acquisition/title_list.h"
#include "program/acquisition/top_tables.h"
#include "program/display/char_tables.h"
#include "program/display/national_font.h"
#include "program/program.h"

namespace miralux {

void DecodeBtt(Program& p) {
  if (p.acquisition.WorkImages.empty()) return;
  DecodeBttImage(p.acquisition, p.acquisition.WorkImages[0]);
  ClassifyPageTypes(p);
}

void DecodeMpt(Program& p) {
  if (p.acquisition.WorkImages.empty()) return;
  DecodeMptImage(p.acquisition, p.acquisition.WorkImages[0]);
}

void DecodeAit(Program& p, int k) {
  if (p.acquisition.WorkImages.empty() || k < 1 || k > kAitPageCount) return;
  // Titles in the letters of the table page's own national sub-set.
  const PageImage& image = p.acquisition.WorkImages[0];
  const NationalSet set = PageNationalSet(image, p.display.NationalGroup);
  const bool bank = set != NationalSet::kGerman && LoadNationalGlyphs(p, set);
  DecodeAitImage(p.acquisition, image, k, PageCharTablesFor(set, p.settings.UseVgaFont, bank).text);
  TitleListSave(p);
}

}  // namespace miralux
