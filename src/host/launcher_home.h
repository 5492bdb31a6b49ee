// Where the launcher finds things on the host: the home folder that becomes
// the emulated drive C:, the program's data (texts, help files, character
// set) and the language set to use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// "miralux" in $XDG_DATA_HOME, or in $HOME/.local/share when that is unset
// or not absolute. Empty when neither variable helps.
std::filesystem::path DefaultHomeFolder(const char* xdg_data_home, const char* home);

// "de" for a German locale (the first set of LC_ALL, LC_MESSAGES, LANG
// starting with "de"), otherwise "en".
std::string LanguageFromLocale(const char* lc_all, const char* lc_messages, const char* lang);

// The station table a new home folder starts with: the demo stations and
// well-known German broadcasters, in the program's "Sender.tab" format.
std::string DefaultStationTable();

// Makes the home folder if needed and gives it a station table when it has
// none. False with the reason in `error`.
bool PrepareHome(const std::filesystem::path& dir, std::string& error);

// The data folder (holding de/, en/ and common/): beside the binary in the
// build tree, under ../share/miralux after installing, or at the places
// known when the binary was built. Empty when none has the language sets.
std::filesystem::path FindDataDir(const std::filesystem::path& executable,
                                  const std::vector<std::filesystem::path>& known);

// The resource folders for a language: the language set, then common data.
std::vector<std::filesystem::path> ResourceDirsFor(const std::filesystem::path& data_dir,
                                                   const std::string& lang);

}  // namespace host
