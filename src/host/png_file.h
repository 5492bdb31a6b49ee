// PNG files of RGB images (libpng), written for screenshots and read back
// by the tests that compare them with reference images.
#pragma once

#include <filesystem>
#include <string>

#include "host/png_render.h"

namespace host {

// Writes an 8-bit RGB PNG; on failure returns false and says why in `error`.
bool WritePngFile(const RgbImage& image, const std::filesystem::path& path, std::string* error);

// Reads any PNG into 8-bit RGB (palette, grey and alpha are converted).
bool ReadPngFile(const std::filesystem::path& path, RgbImage* image, std::string* error);

}  // namespace host
