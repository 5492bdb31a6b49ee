// Draws a text screen pixel for pixel as a VGA monitor shows it: glyphs from
// the adapter's font memory (16 scan lines), 8- or 9-dot cells, the palette,
// blink, the cursor, and 40-column mode as double-width pixels on the same
// 640 or 720 x 400 raster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/screen_frame.h"

namespace host {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height x 3 bytes, rows top down

  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

// `blink_visible` is the blink phase: false draws blinking characters (and
// the cursor) as their background, as during the dark half of a blink.
RgbImage RenderScreenImage(const ScreenFrame& frame, bool blink_visible = true);

}  // namespace host
