// miralux: the teletext decoder program on an emulated PC (see --help), and
// the archive's commands on the pages it has saved.
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive_command.h"
#include "host/launcher.h"
#include "program/driver/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (archive::IsArchiveCommand(args))
    return archive::RunArchiveCommand(args, std::cout, std::cerr);
  return host::RunLauncher(args, miralux::RunMiralux, std::cout, std::cerr);
}
