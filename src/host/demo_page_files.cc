#include "host/demo_page_files.h"

#include <cstdio>
#include <system_error>

#include "program/acquisition/acquisition_state.h"
#include "program/acquisition/page_store.h"

namespace host {

std::vector<std::string> MissingDemoPageFiles(const std::filesystem::path& home,
                                              const broadcast::DemoPlan& plan) {
  std::vector<std::string> missing;
  for (const broadcast::DemoPage& page : plan.pages) {
    if (page.top_table || !page.on_air) continue;
    if (!miralux::IsSinglePageKind(page.top_kind) && !miralux::IsMultiPageKind(page.top_kind))
      continue;
    char name[32];
    std::snprintf(name, sizeof name, "TELE%d/%s%02X.vtx", page.magazine(),
                  plan.station_name.c_str(), page.number & 0xFF);
    std::error_code ec;
    const auto size = std::filesystem::file_size(home / name, ec);
    if (ec || size != static_cast<uintmax_t>(page.subpage_count()) * miralux::kPageImageSize)
      missing.push_back(name);
  }
  return missing;
}

}  // namespace host
