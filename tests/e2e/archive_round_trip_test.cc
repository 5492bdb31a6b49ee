// The T42 export as a broadcast: a service cached headless, exported as T42
// streams and received again from them gives the same page files, record
// for record (rows 1..23, subcode and control bits).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "archive/archive_command.h"
#include "archive/page_cells.h"
#include "archive/tti_export.h"
#include "archive/tti_test_reader.h"
#include "program/acquisition/acquisition_state.h"
#include "program/display/render_page.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

// Page files by their path below the home folder; title lists left out.
std::map<std::string, std::string> PageFiles(const fs::path& home) {
  std::map<std::string, std::string> files;
  for (int m = 1; m <= 8; ++m) {
    const fs::path folder = home / ("TELE" + std::to_string(m));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 6 && name.substr(name.size() - 6) == "AP.vtx") continue;
      files[folder.filename().string() + "/" + name] = ReadWholeFile(entry.path());
    }
  }
  return files;
}

RunOptions Fast(const std::string& source) {
  RunOptions o;
  o.source = source;
  o.loop = source.rfind("t42:", 0) == 0;
  o.setup = [](Settings& s) { s.FastCollection = true; };
  return o;
}

// Runs until the page files have not changed for `quiet` seconds.
std::map<std::string, std::string> CacheUntilSettled(ProgramRun& run, double quiet, double most) {
  std::map<std::string, std::string> files = PageFiles(run.home());
  double unchanged = 0;
  for (double waited = 0; waited < most && (unchanged < quiet || files.empty()); waited += 5) {
    run.s().Wait(5);
    auto now = PageFiles(run.home());
    unchanged = now == files ? unchanged + 5 : 0;
    files = std::move(now);
  }
  return files;
}

// What must come back the same: rows 1..23 and the page, subcode and
// control nibbles of every record (the decoder's error flags aside).
std::string Differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::ostringstream out;
  for (const auto& [name, file] : before) {
    const auto again = after.find(name);
    if (again == after.end()) {
      out << name << ": missing\n";
      continue;
    }
    if (again->second.size() != file.size()) {
      out << name << ": " << again->second.size() / kPageImageSize << " records, not "
          << file.size() / kPageImageSize << "\n";
      continue;
    }
    for (size_t r = 0; r < file.size() / kPageImageSize; ++r) {
      const size_t at = r * kPageImageSize;
      if (file.compare(at + 40, 23 * 40, again->second, at + 40, 23 * 40) != 0)
        out << name << " record " << r + 1 << ": rows differ\n";
      for (int i = 0; i < 8; ++i) {
        if ((file[at + kImageRow25 + i] & 0x0F) != (again->second[at + kImageRow25 + i] & 0x0F)) {
          out << name << " record " << r + 1 << ": control byte " << i << " differs\n";
          break;
        }
      }
    }
  }
  return out.str();
}

// Every page file read back from its TTI export, subpage for subpage: rows
// 1..23 as the screen takes them, the subcode and the control bits.
std::string TtiDifferences(const std::map<std::string, std::string>& cached,
                           const fs::path& tti_folder) {
  std::ostringstream out;
  for (const auto& [name, file] : cached) {
    // "TELEm/STATIONnn.vtx" is page m nn in "STATION/mnn.tti".
    const std::string station = name.substr(6, name.size() - 6 - 6);
    const std::string page = name.substr(4, 1) + name.substr(name.size() - 6, 2);
    const auto tti =
        archive::testing::ReadTti(ReadWholeFile(tti_folder / station / (page + ".tti")));
    const size_t records = file.size() / kPageImageSize;
    if (!tti.problems.empty()) out << name << ": " << tti.problems.front() << "\n";
    if (tti.subpages.size() != records) {
      out << name << ": " << tti.subpages.size() << " subpages in TTI, " << records << " saved\n";
      continue;
    }
    for (size_t r = 0; r < records; ++r) {
      PageImage image;
      std::copy_n(file.begin() + static_cast<long>(r * kPageImageSize), kPageImageSize,
                  image.begin());
      const auto& sub = tti.subpages[r];
      if (sub.page_number.substr(0, 3) != page)
        out << name << " subpage " << r + 1 << ": page " << sub.page_number << "\n";
      char subcode[8];
      std::snprintf(subcode, sizeof subcode, "%04X", sub.subcode);
      if (subcode != SubcodeText(image))
        out << name << " subpage " << r + 1 << ": subcode " << subcode << "\n";
      if (sub.status != archive::TtiPageStatus(image))
        out << name << " subpage " << r + 1 << ": status\n";
      for (int row = 1; row <= 23; ++row) {
        std::string shown;
        for (int c = 0; c < 40; ++c)
          shown += static_cast<char>(archive::DisplayedCode(image[row * 40 + c]));
        if (sub.rows[row] != shown) out << name << " subpage " << r + 1 << " row " << row << "\n";
      }
    }
  }
  return out.str();
}

TEST(ArchiveRoundTripTest, T42ExportIsCachedAgainRecordForRecord) {
  struct Case {
    const char* name;
    std::string source;
  };
  const Case cases[] = {
      {"demo3", "demo3"},
      {"televideo",
       "t42:" + std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo-pid576.t42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> cached;
    const fs::path out = fs::temp_directory_path() /
                         ("miralux-round-trip-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(out);
    {
      ProgramRun first(Fast(c.source));
      cached = CacheUntilSettled(first, 60, 600);
      ASSERT_GT(cached.size(), 5u) << first.Screen();
      std::ostringstream said, errors;
      ASSERT_EQ(archive::RunArchiveCommand(
                    {"export", "--home", first.home().string(), "--format", "t42", out.string()},
                    said, errors),
                0)
          << errors.str();
      // The same cache as TTI page files reads back page for page.
      const fs::path tti = out.string() + "-tti";
      ASSERT_EQ(archive::RunArchiveCommand(
                    {"export", "--home", first.home().string(), "--format", "tti", tti.string()},
                    said, errors),
                0)
          << errors.str();
      EXPECT_EQ(TtiDifferences(cached, tti), "");
      fs::remove_all(tti);
    }
    std::vector<fs::path> streams;
    for (const auto& entry : fs::directory_iterator(out)) streams.push_back(entry.path());
    ASSERT_EQ(streams.size(), 1u);

    ProgramRun again(Fast("t42:" + streams.front().string()));
    std::string differences = Differences(cached, PageFiles(again.home()));
    for (double waited = 0; waited < 600 && !differences.empty(); waited += 5) {
      again.s().Wait(5);
      differences = Differences(cached, PageFiles(again.home()));
    }
    EXPECT_EQ(differences, "") << cached.size() << " page files cached first";
    fs::remove_all(out);
  }
}

}  // namespace
}  // namespace miralux::e2e
