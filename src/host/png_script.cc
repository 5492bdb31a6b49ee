/*
 * Adds the png command to a script runner. Its check rejects a bad option while the script is
 * parsed; its action writes the picture when the line runs.
 */
#include "host/png_script.h"

#include <ostream>

#include "host/png_screenshot.h"

namespace host {

void RegisterPngCommand(ScriptRunner& runner) {
  runner.Register(
      "png", 1, 2,
      [](ScriptRunner::Context& c, const ScriptLine& line) {
        // The check lets only "dark" through as a second word, so its presence alone decides.
        const bool blink_visible = line.args.size() < 2;
        std::string error;
        if (!WritePng(c.session.machine(), line.args[0], &error, blink_visible)) {
          c.err << c.where << ": cannot write " << error << "\n";
          return kScriptSyntaxError;
        }
        return -1;
      },
      [](const ScriptLine& line) {
        if (line.args.size() > 1 && line.args[1] != "dark") {
          return "png FILE [dark]: unknown option " + line.args[1];
        }
        return std::string();
      });
}

}  // namespace host
