# Script mode: turns a gzipped PSF1 console font of 256 8x16 glyphs into a C++
# source with the glyph bytes, the machine's built-in character set.
#   cmake -DINPUT=font.psf.gz -DOUTPUT=rom_font.cc -DWORK=dir -P EmbedRomFont.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "Font ${INPUT} not found; run scripts/install-deps (package console-data).")
endif()
set(psf "${WORK}/rom_font.psf")
execute_process(COMMAND gzip -dc "${INPUT}" OUTPUT_FILE "${psf}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Cannot unpack ${INPUT}")
endif()
file(READ "${psf}" hex HEX)
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 6 2 height)
if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
  message(FATAL_ERROR "${INPUT} is not a PSF1 font with 16-line glyphs")
endif()
# 256 glyphs x 16 bytes after the 4-byte header.
string(SUBSTRING "${hex}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} at build time. Do not edit.\n"
  "#include <cstdint>\n\nnamespace pc {\nextern const uint8_t kRomFont8x16[256 * 16];\n"
  "const uint8_t kRomFont8x16[256 * 16] = {\n${bytes}};\n}  // namespace pc\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
