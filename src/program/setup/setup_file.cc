/*
 * Converts between the settings and a text file in which a line's position alone says what it
 * means. LoadSetup reads the lines and passes them to ApplySetupLines, which takes them in order
 * through one LineReader; SetupFileLines builds the same sequence for SaveSetup. Reader and writer
 * must change together, because a line added or moved in one shifts everything behind it in the
 * other. Malformed values are not reported: they become 0, false or a value inside the permitted
 * range.
 */
#include "program/setup/setup_file.h"

#include <algorithm>
#include <limits>

#include "program/files/text_lines.h"
#include "program/program.h"
#include "program/ui/texts.h"

namespace miralux {
namespace {

constexpr char kSetupFile[] = "setup.vtx";
constexpr size_t kMaxLineLength = 255;
constexpr uint16_t kLowestMaxSubpages = 12;
// The page memory records hold 60 received flags.
constexpr uint16_t kHighestMaxSubpages = 60;
// The range the hardware dialog offers: 0 would mean 65536 passes, and a
// large count slows every bus transfer to a crawl.
constexpr uint16_t kLowestBitDelay = 1;
constexpr uint16_t kHighestBitDelay = 99;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Bool(bool b) { return b ? "J" : "N"; }

// Hands out the lines strictly in order, so the sequence of calls is the file format. It keeps a
// reference to the vector, which must outlive the reader.
class LineReader {
 public:
  explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}
  std::string Text() {
    std::string line = next_ < lines_.size() ? lines_[next_] : std::string();
    // Advances even past the end, so a short file yields empty lines, which read as 0 or false.
    ++next_;
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    return line;
  }
  int32_t Number() { return SetupNumber(Text()); }
  // Keeps the low 16 bits: "70000" gives 4464 and "-1" gives 65535.
  uint16_t Word() { return static_cast<uint16_t>(Number()); }
  uint8_t Byte() { return static_cast<uint8_t>(Number()); }
  bool Flag() { return Text() == "J"; }

 private:
  const std::vector<std::string>& lines_;
  size_t next_ = 0;
};

}  // namespace

int32_t SetupNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  const bool hex = i < line.size() && line[i] == '$';
  if (hex) ++i;
  if (i == line.size()) return 0;
  uint64_t value = 0;
  for (; i < line.size(); ++i) {
    const int d = HexValue(line[i]);
    if (d < 0 || (!hex && d > 9)) return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Checking after each digit keeps `value` below 2^32 before the next multiplication, so the
    // 64-bit sum cannot wrap however long the line is.
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  if (hex) {
    // Hexadecimal numbers give the 32-bit pattern, as "$FFFFFFFF" = -1.
    const auto bits = static_cast<uint32_t>(value);
    // Negation wraps modulo 2^32: "-$10" becomes 0xFFFFFFF0, which is -16.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  // The negative side reaches one further: "-2147483648" is accepted, while "2147483648" reads as
  // 0.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (value > limit) return 0;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

void ApplySetupLines(const std::vector<std::string>& lines, Settings& s) {
  LineReader in(lines);
  s.PageFileDirectory = in.Text();
  s.SinglePageTimeLimit = in.Word();
  s.OtherPageTimeLimit = in.Word();
  s.SubpageTimeLimit = in.Word();
  // The file holds minutes: "1440" gives 86400 seconds. Unsigned arithmetic makes a huge or
  // negative number wrap instead of overflowing a signed type.
  s.BttRefreshSeconds = static_cast<uint32_t>(in.Number()) * 60u;
  s.BttPageMemory = in.Word();
  s.ScanStep = in.Word();
  // The cut to 16 bits comes before the clamp, so "65536" turns into 0 and then 1, while "-1"
  // turns into 65535 and then 99.
  s.BitDelayCount = std::clamp(in.Word(), kLowestBitDelay, kHighestBitDelay);
  s.SignalAlarmSeconds = in.Word();
  s.Register1Bit6Off = in.Flag();
  s.AcquireInPageMemory0 = in.Flag();
  s.MaxSubpages = in.Word();
  if (s.MaxSubpages < kLowestMaxSubpages) s.MaxSubpages = kLowestMaxSubpages;
  if (s.MaxSubpages > kHighestMaxSubpages) s.MaxSubpages = kHighestMaxSubpages;
  s.SortTitleList = in.Flag();
  s.UseVgaFont = in.Flag();
  s.BrightColours = in.Flag();
  s.EightDotCharacters = in.Flag();
  s.CompareWithSaved = in.Flag();
  s.ReleaseTimeSlice = in.Flag();
  s.QueueMode = in.Flag();
  // Only an exact keyword sets a flag, so at most one of the four is true; any other text clears
  // them all.
  const std::string variant = in.Text();
  s.InterfaceLpt = variant == "LPT";
  s.InterfaceElv = variant == "ELV";
  s.InterfaceQz = variant == "QZ";
  s.InterfacePort = variant == "PORT";
  // The printer-port base address is found by probing, not read.
  const uint16_t base_port = in.Word();
  // The line is consumed for "LPT" too, otherwise the port lines below would be read one place
  // early.
  if (!s.InterfaceLpt) s.BasePort = base_port;
  for (PortLine* line : {&s.SdaOutLine, &s.SdaInLine, &s.SclOutLine}) {
    line->port = in.Word();
    line->mask = in.Byte();
    line->inverted = in.Flag();
  }
  s.FastCollection = in.Flag();
}

std::vector<std::string> SetupFileLines(const Settings& s) {
  // Stays empty when no interface flag is set, which loads back as no interface.
  std::string variant;
  if (s.InterfaceLpt) {
    variant = "LPT";
  } else if (s.InterfaceElv) {
    variant = "ELV";
  } else if (s.InterfaceQz) {
    variant = "QZ";
  } else if (s.InterfacePort) {
    variant = "PORT";
  }
  std::vector<std::string> lines = {
      s.PageFileDirectory,
      std::to_string(s.SinglePageTimeLimit),
      std::to_string(s.OtherPageTimeLimit),
      std::to_string(s.SubpageTimeLimit),
      std::to_string(s.BttRefreshSeconds / 60),
      std::to_string(s.BttPageMemory),
      std::to_string(s.ScanStep),
      std::to_string(s.BitDelayCount),
      std::to_string(s.SignalAlarmSeconds),
      Bool(s.Register1Bit6Off),
      Bool(s.AcquireInPageMemory0),
      std::to_string(s.MaxSubpages),
      Bool(s.SortTitleList),
      Bool(s.UseVgaFont),
      Bool(s.BrightColours),
      Bool(s.EightDotCharacters),
      Bool(s.CompareWithSaved),
      Bool(s.ReleaseTimeSlice),
      Bool(s.QueueMode),
      variant,
      std::to_string(s.BasePort),
  };
  for (const PortLine* line : {&s.SdaOutLine, &s.SdaInLine, &s.SclOutLine}) {
    lines.push_back(std::to_string(line->port));
    lines.push_back(std::to_string(line->mask));
    lines.push_back(Bool(line->inverted));
  }
  lines.push_back(Bool(s.FastCollection));
  return lines;
}

void LoadSetup(Program& p) {
  pc::Dos& dos = p.machine.dos();
  Settings& s = p.settings;
  std::vector<std::string> lines;
  if (ReadTextLines(dos, kSetupFile, lines) != pc::kDosOk) {
    // The reset must come first, since it would wipe the three fields set below. FastCollection is
    // set here because a plain Settings has it off.
    s = Settings{};
    s.SetupMissing = true;
    s.FastCollection = true;
    s.PageFileDirectory = dos.CurrentDirectory();
    SaveSetup(p);
  } else {
    s.SetupMissing = false;
    ApplySetupLines(lines, s);
    const std::string current = dos.CurrentDirectory();
    // Changing into the directory serves as the test that it exists. The starting directory is
    // remembered beforehand and restored afterwards; the replacement stays in memory and is not
    // written to the file.
    if (dos.ChangeDirectory(s.PageFileDirectory) != pc::kDosOk) s.PageFileDirectory = current;
    dos.ChangeDirectory(current);
  }
  // Derived here for both paths, as the file has no line for it.
  s.AlarmEnabled = s.SignalAlarmSeconds > 0;
}

void SaveSetup(Program& p) {
  if (WriteTextLines(p.machine.dos(), kSetupFile, SetupFileLines(p.settings)) != pc::kDosOk) {
    ShowError(p, 46, 8, 10);
    p.machine.Terminate(1);
  }
}

}  // namespace miralux
