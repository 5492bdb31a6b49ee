// A Program on an emulated PC whose drive C: is a fresh temporary folder, for
// the tests of the file code.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/program.h"

namespace miralux::testing {

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    home_ = std::filesystem::temp_directory_path() /
            ("miralux-files-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    pc::MachineConfig config;
    config.home = home_;
    machine_ = std::make_unique<pc::Machine>(config);
    program_ = std::make_unique<Program>(*machine_);
  }
  ~FilesTest() override {
    program_.reset();
    machine_.reset();
    std::filesystem::remove_all(home_);
  }

  Program& p() { return *program_; }
  pc::Machine& machine() { return *machine_; }
  const std::filesystem::path& home() const { return home_; }

  void WriteHostFile(const std::filesystem::path& relative, const std::string& bytes) {
    const auto path = home_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadHostFile(const std::filesystem::path& relative) const {
    std::ifstream in(home_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool HostExists(const std::filesystem::path& relative) const {
    return std::filesystem::exists(home_ / relative);
  }
  // Files directly in a host folder, for checks that nothing else was left.
  std::vector<std::string> HostFiles(const std::filesystem::path& relative) const {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(home_ / relative)) return names;
    for (const auto& e : std::filesystem::directory_iterator(home_ / relative)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A key for a message box to take, so it does not wait for ever.
  void PushEnter() { machine_->PushKeyWord(0x1C0D); }
  // Keys still waiting: each box shown took one.
  int KeysLeft() {
    int n = 0;
    while (machine_->KeyAvailable()) {
      machine_->ReadKeyWord();
      ++n;
    }
    return n;
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path home_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Program> program_;
};

}  // namespace miralux::testing
