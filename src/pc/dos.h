// DOS file services of the emulated PC. Drive C: is a host folder; the
// machine keeps its own current directory inside it. Every call returns a DOS
// error code (kDosOk = 0 on success) and hands results back through pointers,
// as the INT 21h services do in registers.
//
// Names: `\` or `/` separate folders, "C:" may lead, names match without
// regard to case (the real host name is looked up in its folder), "." and ".."
// work but never climb above the drive's root (error 5). Parts longer than 8.3
// are cut to 8.3, as DOS does. A part with more than one dot, an empty part or
// a character DOS forbids is an invalid path component: DOS answers 3 (path
// not found) for those, and so do we. Other drives than C: give 15. The
// device names LPT1 and PRN (the printer), NUL, CON, AUX, COM1..4, LPT2..3
// (which swallow output) exist in every folder, with any extension.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pc {

class Printer;

enum DosError : uint16_t {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccessCode = 12,
  kDosInvalidDrive = 15,
  kDosRemoveCurrentDirectory = 16,
  kDosNoMoreFiles = 18,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

// The language runtime's I/O results that go beyond the DOS codes, for the
// program's checks after a file operation (a short block read is 100, a short
// write 101).
enum IoResult : uint16_t {
  kIoDiskReadError = 100,
  kIoDiskWriteError = 101,
  kIoFileNotAssigned = 102,
  kIoFileNotOpen = 103,
  kIoFileNotOpenForInput = 104,
  kIoFileNotOpenForOutput = 105,
  kIoInvalidNumericFormat = 106,
};

using DosHandle = uint16_t;

enum class DosOpenMode : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class DosSeek : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// File attribute bits, as in a directory entry.
inline constexpr uint8_t kDosAttrReadOnly = 0x01;
inline constexpr uint8_t kDosAttrHidden = 0x02;
inline constexpr uint8_t kDosAttrSystem = 0x04;
inline constexpr uint8_t kDosAttrDirectory = 0x10;
inline constexpr uint8_t kDosAttrArchive = 0x20;
inline constexpr uint8_t kDosAttrAll = 0x37;

// Device information word bits (IOCTL get/set).
inline constexpr uint16_t kDosDevIsDevice = 0x80;
inline constexpr uint16_t kDosDevRaw = 0x20;

// One directory entry found by FindFirst/FindNext.
struct DosDirEntry {
  std::string name;  // upper case, as DOS reports names
  uint32_t size = 0;
  uint8_t attributes = 0;
};

// State of one directory search (the DTA of DOS); a caller may run several.
struct DosSearch {
  std::vector<DosDirEntry> matches;
  size_t next = 0;
  DosDirEntry found;  // the entry the last successful call found
};

// Whether `name` (one path part, no folders) matches the DOS wildcard
// `pattern`: `?` matches one character, or nothing at the end of the name or
// extension part; `*` matches the rest of its part. Case does not matter.
bool DosWildcardMatch(const std::string& pattern, const std::string& name);

class Dos {
 public:
  static constexpr int kMaxHandles = 20;  // the first 5 are the standard ones

  // `home` is drive C:. `resource_dirs` are searched, for read-only opens of
  // names without folders, when the current folder lacks the file.
  Dos(std::filesystem::path home, std::vector<std::filesystem::path> resource_dirs,
      Printer* printer);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // ---- Files -----------------------------------------------------------------
  uint16_t Open(const std::string& path, DosOpenMode mode, DosHandle* handle);
  // Creates or truncates.
  uint16_t Create(const std::string& path, DosHandle* handle);
  // Opens for writing at the end, creating the file when it is missing.
  uint16_t Append(const std::string& path, DosHandle* handle);
  // Creates a temporary file beside `path`; Close puts it in place of `path`
  // in one step, so readers see either the old or the whole new file.
  // Discard throws the temporary away instead.
  uint16_t CreateReplacement(const std::string& path, DosHandle* handle);
  uint16_t Discard(DosHandle handle);
  uint16_t Read(DosHandle handle, void* buffer, uint32_t count, uint32_t* read);
  uint16_t Write(DosHandle handle, const void* data, uint32_t count, uint32_t* written = nullptr);
  uint16_t Seek(DosHandle handle, int32_t offset, DosSeek origin, uint32_t* position = nullptr);
  uint16_t Size(DosHandle handle, uint32_t* size);
  uint16_t Close(DosHandle handle);
  bool IsOpen(DosHandle handle) const;

  // ---- Text files: CR LF lines, at most 255 characters kept per line -------------
  // Reads one line without its end; a lone LF ends a line too; Ctrl+Z or the
  // end of the file ends the text. `*eof` is set when no line was left.
  uint16_t ReadLine(DosHandle handle, std::string* line, bool* eof);
  uint16_t WriteLine(DosHandle handle, const std::string& line);

  // ---- Names and folders ---------------------------------------------------------
  uint16_t Delete(const std::string& path);
  uint16_t Rename(const std::string& from, const std::string& to);
  uint16_t MakeDirectory(const std::string& path);
  uint16_t RemoveDirectory(const std::string& path);
  uint16_t ChangeDirectory(const std::string& path);
  // The current directory as "C:\FOLDER\SUB" ("C:\" at the root).
  std::string CurrentDirectory() const;
  // Searches one folder for `pattern` (its last part may hold wildcards).
  // Directories (with "." and ".." below the root) are found only when
  // `attributes` has kDosAttrDirectory, hidden and system files only with
  // their bits. Entries come in name order; host names that are not valid
  // 8.3 names stay invisible. 18 when nothing matches, 3 when the folder does
  // not exist.
  uint16_t FindFirst(const std::string& pattern, uint8_t attributes, DosSearch* search);
  uint16_t FindNext(DosSearch* search);
  // Attributes of an existing file or folder (2/3 when missing).
  uint16_t GetAttributes(const std::string& path, uint8_t* attributes);

  // ---- Devices -------------------------------------------------------------------
  uint16_t GetDeviceInfo(DosHandle handle, uint16_t* info);
  uint16_t SetDeviceInfo(DosHandle handle, uint16_t info);

  // ---- For the host and tests ------------------------------------------------------
  // The host path a DOS name resolves to (existing parts found without regard
  // to case), or an error code.
  uint16_t HostPath(const std::string& path, std::filesystem::path* host) const;
  const std::filesystem::path& home() const { return home_; }
  int open_handles() const;

 private:
  struct OpenFile;
  struct Resolved;

  uint16_t Resolve(const std::string& path, bool wildcards, Resolved* out) const;
  std::filesystem::path FolderPath(const std::vector<std::string>& folders) const;
  uint16_t OpenPath(const std::string& path, DosOpenMode mode, bool create, bool truncate,
                    DosHandle* handle);
  uint16_t Install(std::unique_ptr<OpenFile> file, DosHandle* handle);
  OpenFile* File(DosHandle handle) const;

  std::filesystem::path home_;
  std::vector<std::filesystem::path> resource_dirs_;
  Printer* printer_;
  // Folders below home, as host names, from the root down.
  std::vector<std::string> current_;
  std::vector<std::unique_ptr<OpenFile>> files_;  // index = handle
  // Folders already cleared of leftover temporaries in this run.
  std::set<std::filesystem::path> swept_folders_;
};

}  // namespace pc
