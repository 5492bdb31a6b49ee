/*
 * Builds the TOP tables from the pages already in a plan and adds them as pages of their own. One
 * pass over the plan fills the BTT and MPT cells and collects the titled pages; the link table and
 * the AIT pages follow from that. The new pages join the plan last, and it is then sorted by
 * number.
 */
#include "broadcast/demo_top.h"

#include <algorithm>
#include <string>

#include "broadcast/hamming.h"
#include "broadcast/parity.h"
#include "broadcast/teletext_text.h"

namespace broadcast {
namespace {

constexpr int kLinkMpt = 1;
constexpr int kLinkAit = 2;
constexpr int kAitEntriesPerPage = 44;
constexpr uint8_t kEndMarker = 0xF;

// Byte index (0..799) of a decimal page 100..899 in BTT and MPT rows 1..20;
// -1 for pages with a hexadecimal digit.
int DecimalIndex(int number) {
  const int m = number >> 8, tens = (number >> 4) & 0xF, units = number & 0xF;
  if (m < 1 || m > 8 || tens > 9 || units > 9) return -1;
  // Page 0x345 gives 2 * 100 + 40 + 5 = 245, which callers place in row 1 + 245 / 40 = 7, column
  // 5.
  return (m - 1) * 100 + tens * 10 + units;
}

char H(int nibble) { return static_cast<char>(Hamming84Encode(static_cast<uint8_t>(nibble))); }

DemoPage TablePage(int number, int rows) {
  DemoPage page;
  page.number = number;
  page.top_table = true;
  page.subpages.resize(1);
  // Cells not filled later read as a valid code word for 0, meaning no page or no subpages.
  for (int r = 1; r <= rows; ++r) page.subpages[0].rows[r] = std::string(40, H(0));
  return page;
}

// Link entry: magazine coded 1..8 directly, page digits, subcode 0, type.
std::string LinkEntry(int number, int type) {
  std::string e;
  e += H(number >> 8);
  e += H((number >> 4) & 0xF);
  e += H(number & 0xF);
  e.append(4, H(0));
  e += H(type);
  return e;
}

}  // namespace

void AddTopTables(DemoPlan& plan, int mpt_page, const std::vector<int>& ait_pages) {
  DemoPage btt = TablePage(kBttPage, 22);
  DemoPage mpt = TablePage(mpt_page, 20);
  // These pointers lead into plan.pages, so nothing may be appended there until the titles have
  // been read; a reallocation would leave them dangling.
  std::vector<const DemoPage*> titled;
  for (const DemoPage& p : plan.pages) {
    const int i = DecimalIndex(p.number);
    if (i < 0 || p.top_table) continue;
    btt.subpages[0].rows[1 + i / 40][i % 40] = H(p.top_kind);
    // Single pages count 0 subpages, carousels their number (1..9 fit).
    int count = p.subpage_count() > 1 ? std::min(p.subpage_count(), 15) : 0;
    // An mpt_count of 0 or more overrides the real number; 15 is the largest value a nibble holds.
    if (p.mpt_count >= 0) count = std::min(p.mpt_count, 15);
    mpt.subpages[0].rows[1 + i / 40][i % 40] = H(count);
    if (!p.title.empty()) titled.push_back(&p);
  }

  // Link table in rows 21 and 22: MPT, the AITs, then the end of the list.
  std::string links = LinkEntry(mpt_page, kLinkMpt);
  for (int ait : ait_pages) links += LinkEntry(ait, kLinkAit);
  // Two rows hold ten links of 8 bytes, so the MPT and up to nine AITs fit.
  links.resize(80, H(kEndMarker));
  btt.subpages[0].rows[21] = links.substr(0, 40);
  btt.subpages[0].rows[22] = links.substr(40, 40);

  std::vector<DemoPage> aits;
  // Rounded up, so 45 titles on two pages split into 23 and 22.
  const size_t per_page =
      ait_pages.empty() ? 0 : (titled.size() + ait_pages.size() - 1) / ait_pages.size();
  size_t next = 0;
  for (int ait_number : ait_pages) {
    DemoPage ait = TablePage(ait_number, 22);
    for (int e = 0; e < kAitEntriesPerPage; ++e) {
      std::string entry;
      if (e < static_cast<int>(per_page) && next < titled.size()) {
        const DemoPage& p = *titled[next++];
        entry = LinkEntry(p.number, 0);
        if (EncodeTeletextText(p.title).size() > 12) {
          plan.problems.push_back("title of page " + std::to_string(p.number) + " too long");
        }
        // Must come out as exactly 12 characters: with the 8 link bytes it fills a 20 byte slot,
        // two to a row.
        const std::string title = EncodeTeletextRow(p.title, 12);
        for (char c : title) entry += static_cast<char>(AddOddParity(static_cast<uint8_t>(c)));
      } else {
        // Unused entries read as "end of list" in every field.
        entry.assign(8, H(kEndMarker));
        entry.append(12, static_cast<char>(AddOddParity(' ')));
      }
      ait.subpages[0].rows[1 + e / 2].replace((e % 2) * 20, 20, entry);
    }
    aits.push_back(std::move(ait));
  }

  plan.pages.push_back(std::move(btt));
  plan.pages.push_back(std::move(mpt));
  for (DemoPage& a : aits) plan.pages.push_back(std::move(a));
  std::stable_sort(plan.pages.begin(), plan.pages.end(),
                   [](const DemoPage& a, const DemoPage& b) { return a.number < b.number; });
}

}  // namespace broadcast
