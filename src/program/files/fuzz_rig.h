// One Program on an emulated PC whose drive C: is a temporary folder, kept
// for the whole run of a fuzz program; each input is written there as a file
// and read back by the program's own readers.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "program/program.h"

namespace miralux::fuzzing {

class FuzzRig {
 public:
  static FuzzRig& Get() {
    static FuzzRig* rig = new FuzzRig();  // lives until the process ends
    return *rig;
  }

  Program& program() { return *program_; }

  void WriteFile(const std::string& relative, const uint8_t* data, size_t size) {
    const auto path = home_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  FuzzRig() {
    // Rewriting a file on every input is slow on a disk file system that
    // flushes truncated files; memory-backed /dev/shm keeps runs fast.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    home_ = base / ("miralux-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    static std::filesystem::path* home = &home_;
    std::atexit([] { std::filesystem::remove_all(*home); });
    pc::MachineConfig config;
    config.home = home_;
    machine_ = std::make_unique<pc::Machine>(config);
    program_ = std::make_unique<Program>(*machine_);
  }

  std::filesystem::path home_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Program> program_;
};

}  // namespace miralux::fuzzing
