// A reader of TTI page files for the tests, written from the format's
// description alone (see tti_export.h), so that an export is checked against
// the format rather than against the writer's own code.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace archive::testing {

struct TtiSubpage {
  std::string page_number;  // the PN value, "mppss"
  uint16_t subcode = 0;
  uint16_t status = 0;
  int cycle_seconds = 0;  // 0: no CT line
  // Rows 0..24 as 40 7-bit teletext bytes; rows without an OL line are blank.
  std::array<std::string, 25> rows;
};

struct TtiFile {
  std::string description;
  std::vector<TtiSubpage> subpages;
  std::vector<std::string> problems;  // lines the reader could not take
};

inline std::string TtiRowBytes(const std::string& text, std::vector<std::string>& problems) {
  std::string row;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (c == 0x1B) {  // escape: the next character stands for one 0x40 below it
      if (++i >= text.size()) {
        problems.push_back("escape at the end of a row");
        break;
      }
      c = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) - 0x40);
    } else if (c >= 0x80 && c < 0xA0) {  // attributes with bit 7 set
      c = static_cast<uint8_t>(c - 0x80);
    }
    row += static_cast<char>(c);
  }
  if (row.size() > 40) problems.push_back("row longer than 40: " + text);
  row.resize(40, ' ');
  return row;
}

inline TtiFile ReadTti(const std::string& bytes) {
  TtiFile file;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.back() != '\r') {
      file.problems.push_back("line without CR LF: " + line);
    } else {
      line.pop_back();
    }
    const size_t comma = line.find(',');
    if (comma != 2) {
      file.problems.push_back("no command: " + line);
      continue;
    }
    const std::string command = line.substr(0, 2), rest = line.substr(3);
    if (command == "DE") {
      file.description = rest;
    } else if (command == "PN") {
      file.subpages.emplace_back();
      file.subpages.back().page_number = rest;
      file.subpages.back().rows.fill(std::string(40, ' '));
    } else if (file.subpages.empty()) {
      file.problems.push_back(command + " before PN");
    } else if (command == "SC") {
      file.subpages.back().subcode = static_cast<uint16_t>(std::stoul(rest, nullptr, 16));
    } else if (command == "PS") {
      file.subpages.back().status = static_cast<uint16_t>(std::stoul(rest, nullptr, 16));
    } else if (command == "CT") {
      file.subpages.back().cycle_seconds = std::stoi(rest);
    } else if (command == "OL") {
      const size_t second = rest.find(',');
      const int row = std::stoi(rest.substr(0, second));
      if (second == std::string::npos || row < 0 || row > 24) {
        file.problems.push_back("bad OL: " + line);
        continue;
      }
      file.subpages.back().rows[row] = TtiRowBytes(rest.substr(second + 1), file.problems);
    } else {
      file.problems.push_back("unknown command " + command);
    }
  }
  return file;
}

}  // namespace archive::testing
