/*
 * Turns DOS path names and handle calls into POSIX file operations below one host folder. Each
 * call that takes a path goes through Resolve, which starts at the root or the current directory,
 * matches the parts to host names and yields a device, an existing entry or a name still to be
 * created; the caller then picks the fitting error. Opens put an OpenFile record into the handle
 * table, where later calls find it by number. Dropping a record closes its descriptor and removes
 * a temporary still attached to it, so Close must rename a replacement before it frees the slot.
 * FindFirst copies the whole listing, and FindNext only steps through that copy.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "pc/dos_leftovers.h"
#include "pc/printer.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// kNull covers the device names other than the printer's: writes report full success and reads
// give no bytes.
enum class DeviceKind { kNone, kPrinter, kNull };

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsNameChar(unsigned char c, bool wildcards) {
  if (c >= 0x80) return true;
  if (std::isalnum(c)) return true;
  if (wildcards && (c == '?' || c == '*')) return true;
  // strchr also finds the zero that ends its list, so a zero byte needs the extra test to be
  // refused.
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// Takes one path part apart into 8.3 name and extension, cut as DOS cuts
// them. False for an invalid part (more than one dot, no name, a forbidden
// character).
bool SplitName(const std::string& part, bool wildcards, std::string* base, std::string* ext) {
  size_t dot = part.find('.');
  if (dot != std::string::npos && part.find('.', dot + 1) != std::string::npos) return false;
  std::string b = part.substr(0, dot);
  std::string e = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (b.empty()) return false;
  // Characters are checked before the cut, so a forbidden one past the eighth place still makes
  // the part invalid. "LONGFILENAME.TEXT" passes and becomes LONGFILE and TEX.
  for (unsigned char c : b + e)
    if (!IsNameChar(c, wildcards)) return false;
  *base = b.substr(0, 8);
  *ext = e.substr(0, 3);
  return true;
}

std::string JoinName(const std::string& base, const std::string& ext) {
  return ext.empty() ? base : base + "." + ext;
}

// A host entry is visible to the machine when it already is a valid 8.3 name.
bool IsDosName(const std::string& host_name) {
  std::string base, ext;
  // Cutting or dropping a trailing dot makes the joined name shorter than the host name, so equal
  // sizes mean nothing was lost: "NOTES." joins to "NOTES", 5 against 6 characters, and is
  // refused.
  return SplitName(host_name, false, &base, &ext) && JoinName(base, ext).size() == host_name.size();
}

// Only the text before the first dot counts, so "prn.txt" is the printer as much as "PRN" is.
DeviceKind DeviceFor(const std::string& part) {
  std::string base = Upper(part.substr(0, part.find('.')));
  if (base == "LPT1" || base == "PRN") return DeviceKind::kPrinter;
  static const char* const kOthers[] = {"NUL",  "CON",  "AUX",  "COM1", "COM2",
                                        "COM3", "COM4", "LPT2", "LPT3"};
  for (const char* d : kOthers)
    if (base == d) return DeviceKind::kNull;
  return DeviceKind::kNone;
}

// The host name in `folder` that equals `name` without regard to case:
// an exact match first, else the first in name order.
bool FindHostEntry(const fs::path& folder, const std::string& name, std::string* host_name) {
  std::error_code ec;
  // Most names are spelt as they were created: skip the folder scan then.
  if (IsDosName(name) && fs::exists(fs::symlink_status(folder / name, ec))) {
    *host_name = name;
    return true;
  }
  std::string best;
  // A folder that can't be opened gives an iterator already at its end, so the search simply finds
  // nothing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string n = entry.path().filename().string();
    if (!EqualsIgnoreCase(n, name) || !IsDosName(n)) continue;
    if (n == name) {
      *host_name = n;
      return true;
    }
    // Host names may differ in case alone. Taking the smallest keeps the choice independent of the
    // order in which the host lists the folder: for "readMe" beside "Readme" and "README", byte
    // order picks "README".
    if (best.empty() || n < best) best = n;
  }
  if (best.empty()) return false;
  *host_name = best;
  return true;
}

// Wildcard pattern or name in the 11-character form of a directory entry:
// name padded to 8, extension to 3, `*` spread into `?` up to the end of its
// part.
std::string FcbForm(const std::string& s) {
  std::string out(11, ' ');
  // The dot entries are copied whole, since splitting them at the first dot would leave an empty
  // name part.
  if (s == "." || s == "..") {
    out.replace(0, s.size(), s);
    return out;
  }
  size_t dot = s.find('.');
  std::string base = Upper(s.substr(0, dot));
  std::string ext = dot == std::string::npos ? "" : Upper(s.substr(dot + 1));
  auto fill = [&out](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + at + i, out.begin() + at + width, '?');
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// `missing` is the answer for ENOENT. Callers that create something pass kDosPathNotFound, because
// there a missing entry means the folder, not the file.
uint16_t ErrnoToDos(int err, uint16_t missing = kDosFileNotFound) {
  switch (err) {
    case ENOENT:
      return missing;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOSPC:
      return kDosDiskFull;
    default:
      return kDosAccessDenied;
  }
}

bool StatOf(const fs::path& p, struct stat* st) { return ::stat(p.c_str(), st) == 0; }

// The owner's write bit alone stands for the DOS read-only attribute, whoever runs the process.
bool IsReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

}  // namespace

bool DosWildcardMatch(const std::string& pattern, const std::string& name) {
  std::string p = FcbForm(pattern), n = FcbForm(name);
  // Both forms are padded with blanks, and `?` accepts a blank, so "A?.TXT" matches "A.TXT". A
  // lone `*` leaves the extension blank and therefore matches only names without one.
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// ---- Internal records -----------------------------------------------------------

struct Dos::OpenFile {
  int fd = -1;
  DeviceKind device = DeviceKind::kNone;
  bool can_read = false;
  bool can_write = false;
  bool raw = false;
  // Set when a host write fails; Close consults it only for replacements.
  bool write_failed = false;
  fs::path temp;    // a replacement: the temporary being written
  fs::path target;  // a replacement: the file it replaces on Close

  ~OpenFile() {
    if (fd >= 0) ::close(fd);
    // A temporary still named here was never put in place. Close clears `temp` after a successful
    // rename so that this doesn't apply to it.
    if (!temp.empty()) ::unlink(temp.c_str());
  }
};

// A DOS name taken apart against the host folders.
struct Dos::Resolved {
  std::vector<std::string> folders;  // host names of the folders below home
  std::string last;                  // 8.3 last part as given; empty = the folder itself
  std::string host_last;             // the existing host name of `last`
  bool exists = false;
  bool is_dir = false;
  DeviceKind device = DeviceKind::kNone;
};

Dos::Dos(fs::path home, std::vector<fs::path> resource_dirs, Printer* printer)
    : home_(std::move(home)), resource_dirs_(std::move(resource_dirs)), printer_(printer) {
  // The table keeps this size for good; slots 0 to 4 are never filled, so those handles count as
  // invalid here.
  files_.resize(kMaxHandles);
}

Dos::~Dos() = default;

fs::path Dos::FolderPath(const std::vector<std::string>& folders) const {
  fs::path p = home_;
  for (const std::string& f : folders) p /= f;
  return p;
}

// Walks the parts from left to right, with `folders` as a stack of host names. For
// "C:\GAMES\..\SAVE.DAT" the drive is stripped, GAMES is looked up and pushed, ".." pops it, and
// SAVE.DAT ends as `last` in the root. Folders on the way must exist, even one that ".." leaves
// again; a missing last part is no error and is reported through `exists`.
uint16_t Dos::Resolve(const std::string& path, bool wildcards, Resolved* out) const {
  *out = Resolved{};
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':') {
    // The drive prefix doesn't make a path absolute: "C:SAVE.DAT" is still relative to the current
    // directory.
    if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return kDosInvalidDrive;
    p = p.substr(2);
  }
  if (p.empty()) return kDosPathNotFound;
  bool absolute = IsSeparator(p[0]);
  std::vector<std::string> parts;
  size_t i = absolute ? 1 : 0;
  // The bound includes p.size() so that a trailing separator yields an empty last part. "SUB\"
  // becomes "SUB" and "", and the empty part is refused below.
  while (i <= p.size()) {
    size_t j = i;
    while (j < p.size() && !IsSeparator(p[j])) ++j;
    parts.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  // "\" alone names the root; an empty part anywhere else is invalid.
  if (parts.size() == 1 && parts[0].empty() && absolute) parts.clear();
  out->folders = absolute ? std::vector<std::string>{} : current_;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    bool last = k + 1 == parts.size();
    if (part.empty()) return kDosPathNotFound;
    if (part == "." || part == "..") {
      if (part == "..") {
        if (out->folders.empty()) return kDosAccessDenied;  // never above the root
        out->folders.pop_back();
      }
      continue;
    }
    // Devices are recognised before the folder is searched, so a host file called "con" can't hide
    // one. In the middle of a path, or in a search pattern, such a name is treated like any other.
    if (last && !wildcards) {
      DeviceKind d = DeviceFor(part);
      if (d != DeviceKind::kNone) {
        out->device = d;
        out->last = Upper(part.substr(0, part.find('.')));
        return kDosOk;
      }
    }
    std::string base, ext;
    if (!SplitName(part, wildcards && last, &base, &ext)) return kDosPathNotFound;
    std::string name = JoinName(base, ext);
    if (last) {
      out->last = name;
      if (!wildcards) {
        fs::path folder = FolderPath(out->folders);
        if (FindHostEntry(folder, name, &out->host_last)) {
          out->exists = true;
          std::error_code ec;
          out->is_dir = fs::is_directory(folder / out->host_last, ec);
        }
      }
      // `host_last` stays empty when nothing matched; callers then build the host path from
      // `last`, which keeps the caller's spelling after the 8.3 cut.
      return kDosOk;
    }
    std::string host;
    std::error_code ec;
    fs::path folder = FolderPath(out->folders);
    if (!FindHostEntry(folder, name, &host) || !fs::is_directory(folder / host, ec))
      return kDosPathNotFound;
    out->folders.push_back(host);
  }
  // The path named a folder ("\", ".", "..", "SUB\.").
  out->exists = true;
  out->is_dir = true;
  return kDosOk;
}

// Hands out the lowest free handle from 5 up. When none is free, `file` is destroyed on return,
// which closes its descriptor and removes its temporary.
uint16_t Dos::Install(std::unique_ptr<OpenFile> file, DosHandle* handle) {
  for (size_t h = 5; h < files_.size(); ++h) {
    if (!files_[h]) {
      files_[h] = std::move(file);
      *handle = static_cast<DosHandle>(h);
      return kDosOk;
    }
  }
  return kDosTooManyOpenFiles;
}

// Returns null for a number out of range as well as for a free slot, so callers need a single
// test.
Dos::OpenFile* Dos::File(DosHandle handle) const {
  return handle < files_.size() ? files_[handle].get() : nullptr;
}

bool Dos::IsOpen(DosHandle handle) const { return File(handle) != nullptr; }

int Dos::open_handles() const {
  return static_cast<int>(
      std::count_if(files_.begin(), files_.end(), [](const auto& f) { return f != nullptr; }));
}

// ---- Files ----------------------------------------------------------------------

uint16_t Dos::OpenPath(const std::string& path, DosOpenMode mode, bool create, bool truncate,
                       DosHandle* handle) {
  *handle = 0;
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  // Nothing is in the table until Install succeeds; an early return just drops the record.
  auto file = std::make_unique<OpenFile>();
  file->can_read = mode != DosOpenMode::kWrite;
  file->can_write = mode != DosOpenMode::kRead;
  if (r.device != DeviceKind::kNone) {
    file->device = r.device;
    return Install(std::move(file), handle);
  }
  if (r.is_dir) return kDosAccessDenied;
  // Checked before the host open, because with all 15 usable slots taken, creating or truncating
  // would already have changed the disk by the time Install refused.
  if (open_handles() >= kMaxHandles - 5) return kDosTooManyOpenFiles;

  fs::path folder = FolderPath(r.folders);
  fs::path host = folder / (r.exists ? r.host_last : r.last);
  if (!r.exists && !create) {
    // Resource files: a plain name missing here may come from the resource
    // folders, for reading only.
    bool plain = path.find_first_of("\\/:") == std::string::npos;
    std::string found;
    bool fallback = false;
    if (plain && mode == DosOpenMode::kRead) {
      // The folders are tried in order and the first regular file wins. Names with a separator or
      // a colon don't come here, nor do opens that could write.
      for (const fs::path& dir : resource_dirs_) {
        std::error_code ec;
        if (FindHostEntry(dir, r.last, &found) && fs::is_regular_file(dir / found, ec)) {
          host = dir / found;
          fallback = true;
          break;
        }
      }
    }
    if (!fallback) return kDosFileNotFound;
  }
  struct stat st;
  // The attribute is enforced here and not left to the host's open, which lets a privileged
  // process write to such a file.
  if (r.exists && StatOf(host, &st) && IsReadOnly(st) && file->can_write) return kDosAccessDenied;

  int flags = mode == DosOpenMode::kRead    ? O_RDONLY
              : mode == DosOpenMode::kWrite ? O_WRONLY
                                            : O_RDWR;
  if (create) flags |= O_CREAT;
  if (truncate) flags |= O_TRUNC;
  // O_CLOEXEC keeps the descriptor out of programs the emulator may start.
  file->fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
  if (file->fd < 0) return ErrnoToDos(errno, kDosPathNotFound);
  return Install(std::move(file), handle);
}

uint16_t Dos::Open(const std::string& path, DosOpenMode mode, DosHandle* handle) {
  return OpenPath(path, mode, false, false, handle);
}

uint16_t Dos::Create(const std::string& path, DosHandle* handle) {
  return OpenPath(path, DosOpenMode::kReadWrite, true, true, handle);
}

uint16_t Dos::Append(const std::string& path, DosHandle* handle) {
  if (uint16_t err = OpenPath(path, DosOpenMode::kWrite, true, false, handle)) return err;
  // The end is reached by one seek and not by O_APPEND, so the caller can still move back and
  // overwrite earlier data.
  return Seek(*handle, 0, DosSeek::kEnd);
}

uint16_t Dos::CreateReplacement(const std::string& path, DosHandle* handle) {
  *handle = 0;
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  // A device has nothing to replace, so it gets an ordinary device handle without a temporary, and
  // Close skips the rename.
  if (r.device != DeviceKind::kNone) return OpenPath(path, DosOpenMode::kWrite, true, true, handle);
  if (r.is_dir) return kDosAccessDenied;
  if (open_handles() >= kMaxHandles - 5) return kDosTooManyOpenFiles;
  fs::path folder = FolderPath(r.folders);
  fs::path target = folder / (r.exists ? r.host_last : r.last);
  struct stat st;
  bool had = r.exists && StatOf(target, &st);
  if (had && IsReadOnly(st)) return kDosAccessDenied;
  // Once a run, a folder written to loses what a killed run left there.
  if (swept_folders_.insert(folder).second) RemoveLeftoverTemporaries(folder);
  // A leading dot keeps the temporary out of the machine's sight.
  std::string tmpl = (folder / ("." + r.last + ".XXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return ErrnoToDos(errno, kDosPathNotFound);
  HoldReplacementTemporary(fd);
  // mkstemp creates files for the owner alone. The new file takes the old one's mode, or, if there
  // was none, the mode an ordinary create would give.
  if (had) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // The mask can only be read by setting it, hence the second call that restores it. A mask of
    // 022 gives 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->can_write = true;
  file->can_read = true;
  file->temp = tmpl;
  file->target = target;
  return Install(std::move(file), handle);
}

// Works on any open handle. For a plain file it closes without undoing what was written, and for
// the printer it skips the flush that Close does.
uint16_t Dos::Discard(DosHandle handle) {
  if (!File(handle)) return kDosInvalidHandle;
  files_[handle].reset();  // the temporary goes with it
  return kDosOk;
}

// The handle is free afterwards even when an error is returned, so a failed Close can't be
// repeated.
uint16_t Dos::Close(DosHandle handle) {
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  uint16_t result = kDosOk;
  if (f->device == DeviceKind::kPrinter && printer_) printer_->Flush();
  if (!f->temp.empty()) {
    ::close(f->fd);
    // Marks the descriptor as closed, so the destructor doesn't close the same number a second
    // time.
    f->fd = -1;
    // After a failed write the target keeps its old content: `temp` stays set, and the reset below
    // deletes the incomplete file. The same happens when the rename fails.
    if (f->write_failed) {
      result = kDosWriteFault;
    } else if (::rename(f->temp.c_str(), f->target.c_str()) == 0) {
      f->temp.clear();
    } else {
      result = ErrnoToDos(errno);
    }
  }
  files_[handle].reset();
  return result;
}

// Repeats short host reads until `count` is reached, so success with fewer bytes means the end of
// the file. After a read fault `*read` still tells how many bytes arrived.
uint16_t Dos::Read(DosHandle handle, void* buffer, uint32_t count, uint32_t* read) {
  *read = 0;
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (!f->can_read) return kDosAccessDenied;
  // Devices have no input: success with zero bytes looks like the end of a file.
  if (f->device != DeviceKind::kNone) return kDosOk;
  auto* out = static_cast<uint8_t*>(buffer);
  while (*read < count) {
    ssize_t n = ::read(f->fd, out + *read, count - *read);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kDosReadFault;
    }
    if (n == 0) break;
    *read += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

// On failure `*written` holds the bytes that did reach the file, which may be more than zero.
uint16_t Dos::Write(DosHandle handle, const void* data, uint32_t count, uint32_t* written) {
  uint32_t dummy;
  if (!written) written = &dummy;
  *written = 0;
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (!f->can_write) return kDosAccessDenied;
  if (f->device == DeviceKind::kNull) {
    *written = count;
    return kDosOk;
  }
  if (f->device == DeviceKind::kPrinter) {
    // Without a printer attached, each write to the printer device fails, even an empty one.
    if (!printer_ || !printer_->Write(data, count)) return kDosWriteFault;
    *written = count;
    return kDosOk;
  }
  if (count == 0) {
    // A write of nothing cuts the file at the current position.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    // With the position at 100, the file becomes 100 bytes long, whether it was longer or shorter
    // before.
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return kDosAccessDenied;
    return kDosOk;
  }
  const auto* in = static_cast<const uint8_t*>(data);
  while (*written < count) {
    ssize_t n = ::write(f->fd, in + *written, count - *written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Recorded so that Close refuses to install an incomplete replacement, even if the caller
      // ignores this error.
      f->write_failed = true;
      return errno == ENOSPC ? kDosDiskFull : kDosWriteFault;
    }
    *written += static_cast<uint32_t>(n);
  }
  return kDosOk;
}

// A position past the end is accepted, while one before the start fails and leaves the old
// position in place.
uint16_t Dos::Seek(DosHandle handle, int32_t offset, DosSeek origin, uint32_t* position) {
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (f->device != DeviceKind::kNone) {
    if (position) *position = 0;
    return kDosOk;
  }
  int whence = origin == DosSeek::kStart     ? SEEK_SET
               : origin == DosSeek::kCurrent ? SEEK_CUR
                                             : SEEK_END;
  off_t pos = ::lseek(f->fd, offset, whence);
  if (pos < 0) return kDosInvalidFunction;
  if (position) *position = static_cast<uint32_t>(pos);
  return kDosOk;
}

uint16_t Dos::Size(DosHandle handle, uint32_t* size) {
  *size = 0;
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (f->device != DeviceKind::kNone) return kDosOk;
  struct stat st;
  // Asks the host for the size and so leaves the read and write position alone.
  if (::fstat(f->fd, &st) != 0) return kDosAccessDenied;
  *size = static_cast<uint32_t>(st.st_size);
  return kDosOk;
}

// ---- Text files ---------------------------------------------------------------------

uint16_t Dos::ReadLine(DosHandle handle, std::string* line, bool* eof) {
  line->clear();
  *eof = false;
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (!f->can_read) return kDosAccessDenied;
  if (f->device != DeviceKind::kNone) {
    *eof = true;
    return kDosOk;
  }
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0) return kDosReadFault;
  std::string raw;
  // Tells an empty line from the end of the text, since `raw` is empty in both cases. A last line
  // without a line end is returned with `*eof` false, and only the next call sets it.
  bool consumed = false;
  char buf[512];
  for (;;) {
    ssize_t n = ::read(f->fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kDosReadFault;
    }
    if (n == 0) {
      *eof = !consumed;
      break;
    }
    ssize_t i = 0;
    bool done = false;
    for (; i < n; ++i) {
      char c = buf[i];
      if (c == 0x1A) {
        // Ctrl+Z ends the text; stay on it so later reads end too.
        *eof = !consumed;
        done = true;
        break;
      }
      consumed = true;
      if (c == '\n') {
        ++i;
        done = true;
        break;
      }
      // A line past 255 characters is cut; only a trailing CR matters then.
      if (raw.size() < 256) raw.push_back(c);
    }
    // `i` counts the bytes of this block that belong to the line, its LF included but not a
    // Ctrl+Z.
    pos += i;
    if (done) break;
  }
  ::lseek(f->fd, pos, SEEK_SET);
  // Up to 256 characters are gathered so that a line of exactly 255 still shows its CR here and
  // loses it. Of a longer line the 256th character goes in the next step.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  if (raw.size() > 255) raw.resize(255);
  *line = std::move(raw);
  return kDosOk;
}

// Text and line end go out in one Write. The limit of 255 characters applies to ReadLine, not
// here.
uint16_t Dos::WriteLine(DosHandle handle, const std::string& line) {
  std::string out = line + "\r\n";
  return Write(handle, out.data(), static_cast<uint32_t>(out.size()));
}

// ---- Names and folders ------------------------------------------------------------------

uint16_t Dos::Delete(const std::string& path) {
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone || r.is_dir) return kDosAccessDenied;
  if (!r.exists) return kDosFileNotFound;
  fs::path host = FolderPath(r.folders) / r.host_last;
  struct stat st;
  // The host's unlink depends on the rights to the folder, not to the file, so the read-only
  // attribute has to be tested here.
  if (StatOf(host, &st) && IsReadOnly(st)) return kDosAccessDenied;
  if (::unlink(host.c_str()) != 0) return ErrnoToDos(errno);
  return kDosOk;
}

// Files and folders can be renamed, also from one folder into another. Paths that end in "." or
// "..", or name the root, have an empty `last` and are refused.
uint16_t Dos::Rename(const std::string& from, const std::string& to) {
  Resolved a, b;
  if (uint16_t err = Resolve(from, false, &a)) return err;
  if (a.device != DeviceKind::kNone || a.last.empty()) return kDosAccessDenied;
  if (!a.exists) return kDosFileNotFound;
  if (uint16_t err = Resolve(to, false, &b)) return err;
  if (b.device != DeviceKind::kNone || b.last.empty()) return kDosAccessDenied;
  fs::path src = FolderPath(a.folders) / a.host_last;
  fs::path dst = FolderPath(b.folders) / (b.exists ? b.host_last : b.last);
  // Only a change of case may rename a file onto its own name.
  if (b.exists && src != dst) return kDosAccessDenied;
  // For "read.me" to "READ.ME" both names resolve to the host's "read.me", so the test above lets
  // them pass. The target must then be rebuilt from the spelling the caller gave.
  if (b.exists) dst = FolderPath(b.folders) / b.last;
  if (::rename(src.c_str(), dst.c_str()) != 0) return ErrnoToDos(errno);
  return kDosOk;
}

uint16_t Dos::MakeDirectory(const std::string& path) {
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone || r.exists) return kDosAccessDenied;
  fs::path host = FolderPath(r.folders) / r.last;
  if (::mkdir(host.c_str(), 0777) != 0) return ErrnoToDos(errno, kDosPathNotFound);
  return kDosOk;
}

uint16_t Dos::RemoveDirectory(const std::string& path) {
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone) return kDosPathNotFound;
  // Both forms of naming a folder meet here: through its last part, or through "." and ".." with
  // `last` empty.
  std::vector<std::string> target = r.folders;
  if (!r.last.empty()) {
    if (!r.exists) return kDosPathNotFound;
    if (!r.is_dir) return kDosAccessDenied;
    target.push_back(r.host_last);
  }
  if (target.empty()) return kDosAccessDenied;  // the root
  // Refuses the current directory and its parents: with the current directory at A\B, the target A
  // is a prefix and gives 16. Comparing plain strings is enough, because both lists hold host
  // names found by Resolve.
  if (target.size() <= current_.size() &&
      std::equal(target.begin(), target.end(), current_.begin()))
    return kDosRemoveCurrentDirectory;
  // Left-over temporaries would make rmdir fail on a folder that looks empty to the machine, which
  // can neither see nor delete them.
  RemoveLeftoverTemporaries(FolderPath(target));
  if (::rmdir(FolderPath(target).c_str()) != 0) return ErrnoToDos(errno, kDosPathNotFound);
  return kDosOk;
}

uint16_t Dos::ChangeDirectory(const std::string& path) {
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone) return kDosPathNotFound;
  if (!r.last.empty()) {
    if (!r.exists || !r.is_dir) return kDosPathNotFound;
    r.folders.push_back(r.host_last);
  }
  // Set only after all checks, so a failed call leaves the current directory as it was.
  current_ = r.folders;
  return kDosOk;
}

std::string Dos::CurrentDirectory() const {
  std::string out = "C:\\";
  for (size_t i = 0; i < current_.size(); ++i) out += (i ? "\\" : "") + Upper(current_[i]);
  return out;
}

// Builds the full result at once, so files created or deleted later don't disturb a running
// search. The first entry is then delivered through FindNext, which also supplies the error for an
// empty result.
uint16_t Dos::FindFirst(const std::string& pattern, uint8_t attributes, DosSearch* search) {
  *search = DosSearch{};
  Resolved r;
  if (uint16_t err = Resolve(pattern, true, &r)) return err;
  if (r.last.empty()) return kDosPathNotFound;
  fs::path folder = FolderPath(r.folders);
  bool want_dirs = attributes & kDosAttrDirectory;
  if (want_dirs && !r.folders.empty()) {
    // The dot entries go in ahead of the sorted names. "*.*" fills all 11 places with `?` and so
    // matches them both.
    for (const char* dots : {".", ".."})
      if (DosWildcardMatch(r.last, dots)) search->matches.push_back({dots, 0, kDosAttrDirectory});
  }
  std::vector<DosDirEntry> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (!IsDosName(name) || !DosWildcardMatch(r.last, name)) continue;
    struct stat st;
    // stat follows links, so a link whose target is missing is left out.
    if (!StatOf(entry.path(), &st)) continue;
    DosDirEntry e;
    e.name = Upper(name);
    if (S_ISDIR(st.st_mode)) {
      if (!want_dirs) continue;
      e.attributes = kDosAttrDirectory;
    } else {
      e.size = static_cast<uint32_t>(st.st_size);
      e.attributes = kDosAttrArchive | (IsReadOnly(st) ? kDosAttrReadOnly : 0);
    }
    found.push_back(e);
  }
  // A folder that couldn't be opened skips the loop and is told apart here from one without
  // matches.
  if (ec) return kDosPathNotFound;
  std::sort(found.begin(), found.end(),
            [](const auto& x, const auto& y) { return x.name < y.name; });
  search->matches.insert(search->matches.end(), found.begin(), found.end());
  return FindNext(search);
}

// When the list is used up, `found` keeps the last entry and further calls return the same error.
uint16_t Dos::FindNext(DosSearch* search) {
  if (search->next >= search->matches.size()) return kDosNoMoreFiles;
  search->found = search->matches[search->next++];
  return kDosOk;
}

// Device names count as missing here, although they can be opened.
uint16_t Dos::GetAttributes(const std::string& path, uint8_t* attributes) {
  *attributes = 0;
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone) return kDosFileNotFound;
  if (!r.exists) return kDosFileNotFound;
  if (r.is_dir) {
    *attributes = kDosAttrDirectory;
    return kDosOk;
  }
  struct stat st;
  if (!StatOf(FolderPath(r.folders) / r.host_last, &st)) return kDosFileNotFound;
  *attributes = kDosAttrArchive | (IsReadOnly(st) ? kDosAttrReadOnly : 0);
  return kDosOk;
}

// ---- Devices --------------------------------------------------------------------------

uint16_t Dos::GetDeviceInfo(DosHandle handle, uint16_t* info) {
  *info = 0;
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  if (f->device == DeviceKind::kNone) {
    *info = 0x0002;  // a file on drive C:
    return kDosOk;
  }
  *info = kDosDevIsDevice | (f->raw ? kDosDevRaw : 0) | (f->device == DeviceKind::kNull ? 0x04 : 0);
  return kDosOk;
}

uint16_t Dos::SetDeviceInfo(DosHandle handle, uint16_t info) {
  OpenFile* f = File(handle);
  if (!f) return kDosInvalidHandle;
  // Files have no settable bits, and a non-zero high byte is refused. Of the low byte only the raw
  // bit is kept.
  if (f->device == DeviceKind::kNone || (info & 0xFF00)) return kDosInvalidFunction;
  f->raw = info & kDosDevRaw;
  return kDosOk;
}

// The last part need not exist, but the folders before it must. A missing "longfilename.text"
// gives "longfile.tex" in the current folder.
uint16_t Dos::HostPath(const std::string& path, fs::path* host) const {
  Resolved r;
  if (uint16_t err = Resolve(path, false, &r)) return err;
  if (r.device != DeviceKind::kNone) return kDosAccessDenied;
  fs::path folder = FolderPath(r.folders);
  *host = r.last.empty() ? folder : folder / (r.exists ? r.host_last : r.last);
  return kDosOk;
}

}  // namespace pc
