#include "program/hardware/register_dialog.h"

namespace miralux {

void RegisterDialog(Program&, int, int) {}

}  // namespace miralux
