// The style sheet and script every page of an exported site shares.
#include <cstdio>

#include "archive/html_export.h"
#include "host/png_render.h"
#include "host/screen_frame.h"

namespace archive {
namespace {

std::string RgbText(const host::Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// The dots of every mosaic glyph exactly as the program's screen draws them
// (ninth dots included): the 63 contiguous ones after the 63 separated ones,
// drawn once on an 80-column screen of their own.
class MosaicDots {
 public:
  explicit MosaicDots(const ScreenLook& look) {
    host::ScreenFrame frame;
    frame.columns = 80;
    frame.cells.assign(80 * host::ScreenFrame::kRows, 0x0F00);
    frame.font.assign(256 * host::ScreenFrame::kGlyphBytes, 0);
    frame.palette = ScreenPalette(look);
    frame.cell_width = look.eight_dot_cells ? 8 : 9;
    frame.line_graphics = false;
    for (int code = 1; code < 128; ++code) {
      Cell cell;
      cell.mosaic = static_cast<int8_t>(code & 0x3F);
      cell.separated = code < 64;
      const miralux::GlyphLines glyph = CellGlyph(cell, true);
      std::copy(glyph.begin(), glyph.end(), &frame.font[code * host::ScreenFrame::kGlyphBytes]);
      frame.cells[code] = static_cast<uint16_t>(code | 0x0F00);
    }
    image_ = host::RenderScreenImage(frame);
    width_ = frame.cell_width;
    white_ = frame.palette[15];
  }

  int width() const { return width_; }
  bool Lit(int code, int x, int y) const {
    const int column = code % 80, row = code / 80;
    return image_.At(column * width_ + x, row * host::ScreenFrame::kGlyphLines + y) == white_;
  }

 private:
  host::RgbImage image_;
  int width_ = 9;
  host::Rgb white_;
};

// An SVG path of the lit dots of one glyph: a rectangle per run of dots,
// as tall as the lines that repeat it.
std::string GlyphPath(const MosaicDots& dots, int code) {
  const int lines = host::ScreenFrame::kGlyphLines;
  auto line_bits = [&](int y) {
    uint32_t bits = 0;
    for (int x = 0; x < dots.width(); ++x) bits |= (dots.Lit(code, x, y) ? 1u : 0u) << x;
    return bits;
  };
  std::string path;
  int y = 0;
  while (y < lines) {
    const uint32_t bits = line_bits(y);
    int height = 1;
    while (y + height < lines && line_bits(y + height) == bits) ++height;
    int x = 0;
    while (x < dots.width()) {
      if (!(bits >> x & 1)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < dots.width() && (bits >> end & 1)) ++end;
      path += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(end - x) +
              "v" + std::to_string(height) + "h-" + std::to_string(end - x) + "z";
      x = end;
    }
    y += height;
  }
  return path;
}

const char kStyle[] =
    R"(:root{--u:min(calc((100vw - 16px) / 480),2px);--cw:calc(12*var(--u));--ch:calc(15*var(--u))}
body{margin:8px;background:#202020;color:#e0e0e0;font-family:sans-serif}
#reveal{position:absolute;opacity:0;pointer-events:none}
nav{margin:0 0 8px;line-height:2;font-size:15px}
nav a,.list a{color:#8cf}
label{cursor:pointer;border:1px solid #888;padding:1px 6px;border-radius:4px}
#reveal:checked~nav label{background:#555}
#go{width:3.5em;font:inherit}
output{color:#fc6;margin-left:6px}
.list table{border-collapse:collapse}
.list td{padding:2px 12px 2px 0;vertical-align:top}
.tt{width:calc(40*var(--cw));margin:0 0 12px;background:#000;font-family:"DejaVu Sans Mono",monospace;font-size:calc(15*var(--u));line-height:var(--ch)}
.tt[hidden]{display:none}
.r{height:var(--ch);white-space:pre;overflow:hidden}
.r.dh{height:calc(2*var(--ch))}
.r>span{display:inline-block;vertical-align:top;height:100%;overflow:hidden;letter-spacing:calc(var(--cw) - 1ch)}
.r>span.d{height:var(--ch);transform:scaleY(2);transform-origin:0 0}
.r>span.g{letter-spacing:0}
.r a{color:inherit;text-decoration:none}
.r a:hover{text-decoration:underline}
.r i{display:inline-block;vertical-align:top;width:var(--cw);height:var(--ch);background:currentColor;-webkit-mask-size:100% 100%;mask-size:100% 100%;-webkit-mask-repeat:no-repeat;mask-repeat:no-repeat}
.cc{visibility:hidden}
#reveal:checked~main .cc{visibility:visible}
.fl{animation:fl 1s steps(1) infinite}
@keyframes fl{50%{visibility:hidden}}
@media (prefers-reduced-motion:reduce){.fl{animation:none}}
)";

const char kScript[] = R"((function () {
  var pages = window.MIRALUX_PAGES || [];
  var current = document.body.getAttribute('data-page');
  var subpages = [].slice.call(document.querySelectorAll('section.tt'));
  var box = document.getElementById('go');
  var note = document.getElementById('note');
  var shown = 0, typed = '';

  function show(i) {
    if (subpages.length < 2) return;
    shown = (i + subpages.length) % subpages.length;
    subpages.forEach(function (s, j) { s.hidden = j !== shown; });
    history.replaceState(null, '', '#s' + (shown + 1));
  }
  function open(page) {
    if (pages.indexOf(page) >= 0) location.href = page + '.html';
    else note.textContent = page + ' is not in the archive';
  }
  function step(by) {
    var i = pages.indexOf(current);
    if (i >= 0 && i + by >= 0 && i + by < pages.length) location.href = pages[i + by] + '.html';
  }
  var wanted = /^#s(\d+)$/.exec(location.hash);
  show(wanted ? wanted[1] - 1 : 0);
  window.addEventListener('hashchange', function () {
    var m = /^#s(\d+)$/.exec(location.hash);
    if (m) show(m[1] - 1);
  });

  document.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || e.target === box) return;
    var k = e.key;
    if (/^[0-9]$/.test(k)) {
      if (typed === '' && (k < '1' || k > '8')) return;
      typed += k;
      box.value = typed;
      note.textContent = '';
      if (typed.length === 3) { var page = typed; typed = ''; open(page); }
    } else if (k === 'Escape') {
      typed = ''; box.value = ''; note.textContent = '';
    } else if (!current) {
      return;
    } else if (k === 'ArrowRight') { show(shown + 1);
    } else if (k === 'ArrowLeft') { show(shown - 1);
    } else if (k === 'ArrowUp' || k === 'PageUp') { step(-1);
    } else if (k === 'ArrowDown' || k === 'PageDown') { step(1);
    } else if (k === 'r' || k === 'R' || k === '?') {
      var reveal = document.getElementById('reveal');
      reveal.checked = !reveal.checked;
    } else {
      return;
    }
    e.preventDefault();
  });
  box.addEventListener('input', function () {
    box.value = box.value.replace(/[^0-9]/g, '');
    if (box.value.length === 3) open(box.value);
  });
})();
)";

}  // namespace

std::string HtmlStyle(const ScreenLook& look) {
  std::string css = kStyle;
  for (int colour = 0; colour < 8; ++colour) {
    Cell cell;
    cell.foreground = cell.background = static_cast<uint8_t>(colour);
    const uint8_t attribute = CellAttribute(cell);
    const std::array<host::Rgb, 16> palette = ScreenPalette(look);
    css += ".f" + std::to_string(colour) + "{color:" + RgbText(palette[attribute & 0x0F]) + "}.b" +
           std::to_string(colour) + "{background:" + RgbText(palette[(attribute >> 4) & 0x07]) +
           "}\n";
  }
  for (int n = 1; n <= kPageColumns; ++n)
    css += ".w" + std::to_string(n) + "{width:calc(" + std::to_string(n) + "*var(--cw))}";
  css += "\n";
  const MosaicDots dots(look);
  for (int code = 1; code < 128; ++code) {
    const std::string mask =
        "url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
        "viewBox='0 0 " +
        std::to_string(dots.width()) +
        " 16' preserveAspectRatio='none' shape-rendering='crispEdges'%3E"
        "%3Cpath d='" +
        GlyphPath(dots, code) + "'/%3E%3C/svg%3E\")";
    css += std::string(".") + (code < 64 ? "s" : "m") + std::to_string(code & 0x3F) +
           "{-webkit-mask-image:" + mask + ";mask-image:" + mask + "}\n";
  }
  return css;
}

std::string HtmlScript() { return kScript; }

}  // namespace archive
