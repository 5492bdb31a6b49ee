// miralux: the teletext decoder program on an emulated PC (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "host/launcher.h"
#include "program/driver/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::RunLauncher(args, miralux::RunMiralux, std::cout, std::cerr);
}
