// Drawing a page image on the text screen: the 24 display rows at lines
// 1..24, columns 1..40 (the whole width in 40-column mode), with teletext
// spacing attributes turned into PC colours, and a short status text with
// the page's subcode at the start of line 25.
#pragma once

#include <cstdint>
#include <string>

#include "program/acquisition/acquisition_state.h"

namespace miralux {

struct Program;

// Index 0 draws work image 0 (the page most recently read from the
// decoder); index n >= 1 draws subpage n, slot n - 1 of the SubpageStore.
// An index with no image behind it draws nothing.
void RenderPage(Program& p, uint16_t index);

// What callers use: draws at once, or, while a window covers the page area
// (PageCovered), remembers what was to be drawn for the page selection to
// take up later.
void ShowPage(Program& p, uint16_t index);

// The four subcode characters S4 S3 S2 S1 of an image's control bytes.
std::string SubcodeText(const PageImage& image);

}  // namespace miralux
