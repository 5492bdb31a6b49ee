// Temporaries of replaced files that a killed run left behind.
//
// A replacement is written to ".NAME.XXXXXX" beside its target and renamed
// onto it at close. A run killed in between leaves the temporary, invisible to
// the machine, and it would keep "remove directory" from ever emptying the
// folder. The writer holds a lock on its temporary while it writes, so a
// temporary nobody holds is a leftover and can go.
#pragma once

#include <filesystem>
#include <string>

namespace pc {

// Whether a host name has the form of a replacement temporary.
bool IsReplacementTemporary(const std::string& host_name);

// Marks a freshly made temporary as being written (until its descriptor is
// closed).
void HoldReplacementTemporary(int fd);

// Removes the leftover temporaries of `folder`; those being written stay.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace pc
