// State of the files subsystem, one member of Program.
#pragma once

namespace miralux {

struct FilesState {};

}  // namespace miralux
