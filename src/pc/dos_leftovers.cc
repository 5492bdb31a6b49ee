/*
 * Recognises replacement temporaries by their names and deletes those whose lock can be taken. The
 * writer's lock lasts as long as its open descriptor, so the sweep's own non-blocking attempt
 * fails at once on a file still being written and succeeds on one that a dead run left.
 */
#include "pc/dos_leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <system_error>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSuffixLength = 6;  // the XXXXXX of mkstemp

}  // namespace

bool IsReplacementTemporary(const std::string& name) {
  // "." + at least one character of the target name + "." + six characters.
  if (name.size() < 3 + kSuffixLength || name[0] != '.') return false;
  // ".A.a1B2c3" has 9 characters, so dot is 9 - 6 - 1 = 2, the second dot.
  const size_t dot = name.size() - kSuffixLength - 1;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

void HoldReplacementTemporary(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

void RemoveLeftoverTemporaries(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsReplacementTemporary(name) || !it->is_regular_file(ec)) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace pc
