// TOP navigation tables for a generated broadcast: the BTT on 1F0 with the
// kind of every decimal page and a link table, the MPT with subpage counts,
// and AIT pages with the titles of block, group and programme index pages.
#pragma once

#include <vector>

#include "broadcast/demo_plan.h"

namespace broadcast {

constexpr int kBttPage = 0x1F0;

// Appends BTT, MPT (page `mpt_page`) and the AIT pages `ait_pages` that
// describe the pages already in `plan`. Titled pages are shared out over the
// AIT pages in page order, 44 at most on each.
void AddTopTables(DemoPlan& plan, int mpt_page, const std::vector<int>& ait_pages);

// The third demo station (demo3_content.cc).
void BuildDemo3(DemoPlan& plan);

}  // namespace broadcast
