/*
 * Captures the machine's screen, renders it to an image and writes that as a PNG, handing the
 * writer's result back.
 */
#include "host/png_screenshot.h"

#include "host/png_file.h"
#include "host/png_render.h"
#include "host/screen_frame.h"
#include "pc/machine.h"

namespace host {

bool WritePng(pc::Machine& machine, const std::string& path, std::string* error,
              bool blink_visible) {
  return WritePngFile(RenderScreenImage(CaptureScreen(machine), blink_visible), path, error);
}

}  // namespace host
