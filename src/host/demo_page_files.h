// How far background acquisition has got on a demo service: which of its
// pages still lack a complete page file (every subpage) in a home folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"

namespace host {

// Every page of `plan` that TOP announces for fetching whose page file under
// the plan's station name is missing or holds fewer or more subpages than
// the page has, as "TELEm/NAMEnn.vtx" relative to `home`.
std::vector<std::string> MissingDemoPageFiles(const std::filesystem::path& home,
                                              const broadcast::DemoPlan& plan);

}  // namespace host
