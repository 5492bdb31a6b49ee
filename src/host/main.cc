// miralux: the teletext decoder program on an emulated PC (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "host/headless_stand_in.h"
#include "host/launcher.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::RunLauncher(args, host::StandInProgram, std::cout, std::cerr);
}
