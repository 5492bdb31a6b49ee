/*
 * Exercises the DOS file services against real files on the host. The fixture builds a private
 * folder tree for each test and points a Dos object at its home folder, with two resource folders
 * and a printer spool file beside it. Tests plant files with HostWrite, act through dos_ and then
 * look from either side: HostRead and fs show what reached the host, DosRead and Find what a DOS
 * program would see. The wildcard test runs without the fixture, straight on the matcher.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pc/printer.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the template must be a writable
    // string and root_ can only be set after the call.
    std::string tmpl = ::testing::TempDir() + "dos_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    home_ = root_ / "home";
    fs::create_directories(home_);
    printer_ = std::make_unique<Printer>((root_ / "spool.prn").string());
    dos_ = std::make_unique<Dos>(home_, std::vector<fs::path>{root_ / "lang", root_ / "common"},
                                 printer_.get());
  }
  void TearDown() override {
    // Dos goes first: it was given the raw printer pointer, and its end throws away open
    // replacements in home_, which has to happen while the tree still exists.
    dos_.reset();
    printer_.reset();
    fs::remove_all(root_);
  }

  void HostWrite(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so tests for absence use fs::exists instead.
  static std::string HostRead(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Whole content of a DOS file, read through the services.
  std::string DosRead(const std::string& name) {
    DosHandle h;
    EXPECT_EQ(dos_->Open(name, DosOpenMode::kRead, &h), kDosOk) << name;
    std::string out(4096, '\0');
    uint32_t n = 0;
    EXPECT_EQ(dos_->Read(h, out.data(), static_cast<uint32_t>(out.size()), &n), kDosOk);
    dos_->Close(h);
    out.resize(n);
    return out;
  }
  // Names keep the order in which the search delivers them. Any result but kDosOk ends the loop,
  // so a missing folder and a folder without matches both give an empty list.
  std::vector<std::string> Find(const std::string& pattern, uint8_t attributes = 0) {
    std::vector<std::string> names;
    DosSearch s;
    for (uint16_t e = dos_->FindFirst(pattern, attributes, &s); e == kDosOk; e = dos_->FindNext(&s))
      names.push_back(s.found.name);
    return names;
  }

  fs::path root_, home_;
  std::unique_ptr<Printer> printer_;
  std::unique_ptr<Dos> dos_;
};

// Name and extension are matched as separate parts: "*" asks for no extension and so refuses
// SENDER.TAB, while "*.*" also takes README, which has none. A question mark stands for at most
// one character: after "SAT_1", the name SAT_1000 has three left for two marks and fails, while
// SAT_1 has none left and passes.
TEST(DosWildcardTest, MatchesLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"??.vtx", "A5.vtx", true},
      {"??.vtx", "AP.vtx", true},
      {"??.vtx", "ARDA5.vtx", false},
      {"??.vtx", "5.vtx", true},  // `?` may match nothing at the end
      {"??.vtx", "A5.txt", false},
      {"??.VTX", "a5.vtx", true},  // case does not matter
      {"*??.vtx", "ARDA5.vtx", true},
      {"*??.vtx", "A.vtx", true},  // `*` swallows the rest of the part
      {"*??.vtx", "ARDA5.stb", false},
      {"SAT_1??.vtx", "SAT_100.vtx", true},
      {"SAT_1??.vtx", "SAT_1.vtx", true},
      {"SAT_1??.vtx", "SAT_1000.vtx", false},
      {"SAT_1??.vtx", "SAT_200.vtx", false},
      {"ARD??.vtx", "ARD1F.VTX", true},
      {"ARD??.vtx", "ARDX1F.vtx", false},
      {"*.*", "SENDER.TAB", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "SENDER.TAB", false},
      {"*.vt?", "X.vt", true},
      {"A*B.vtx", "AXYZ.vtx", true},  // characters after `*` are ignored, as in DOS
      {"*.*", "..", true},
      {"*.vtx", ".", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// The error depends on where the path fails. TELE1\NOFILE.VTX gets as far as an existing folder
// and lacks only the file; TELE9\ARD00.VTX already fails at the folder. A malformed name counts as
// a path error even as the last part.
TEST_F(DosTest, OpenErrorsTellMissingFileFromMissingPath) {
  HostWrite(home_ / "TELE1" / "ARD00.vtx", "x");
  struct Case {
    const char* path;
    uint16_t error;
  };
  const Case cases[] = {
      {"NOFILE.TXT", kDosFileNotFound},
      {"TELE1\\NOFILE.VTX", kDosFileNotFound},
      {"TELE9\\ARD00.VTX", kDosPathNotFound},
      {"TELE1\\ARD00.VTX\\X", kDosPathNotFound},  // a file used as a folder
      {"SAT.1.stb", kDosPathNotFound},            // more than one dot
      {"TELE1\\\\ARD00.VTX", kDosPathNotFound},   // empty part
      {"BAD+NAME.TXT", kDosPathNotFound},
      {"D:\\ARD00.VTX", kDosInvalidDrive},
      {"TELE1", kDosAccessDenied},  // a folder cannot be opened as a file
  };
  for (const Case& c : cases) {
    DosHandle h = 99;
    EXPECT_EQ(dos_->Open(c.path, DosOpenMode::kRead, &h), c.error) << c.path;
    // A failed Open must not keep a handle, or a program probing for files would run out of them.
    EXPECT_EQ(dos_->open_handles(), 0) << c.path;
  }
  DosHandle h;
  EXPECT_EQ(dos_->Create("SAT.1.stb", &h), kDosPathNotFound);
  EXPECT_FALSE(fs::exists(home_ / "SAT.1.stb"));
}

TEST_F(DosTest, NamesMatchWithoutRegardToCase) {
  HostWrite(home_ / "Tele1" / "Ard00.vtx", "page");
  HostWrite(home_ / "Sender.tab", "ARD");
  EXPECT_EQ(DosRead("SENDER.TAB"), "ARD");
  EXPECT_EQ(DosRead("c:\\TELE1\\ARD00.VTX"), "page");
  EXPECT_EQ(DosRead("tele1/ard00.vtx"), "page");
  // Writing through another spelling reaches the same host file.
  DosHandle h;
  ASSERT_EQ(dos_->Create("sender.TAB", &h), kDosOk);
  ASSERT_EQ(dos_->Write(h, "ZDF", 3), kDosOk);
  ASSERT_EQ(dos_->Close(h), kDosOk);
  EXPECT_EQ(HostRead(home_ / "Sender.tab"), "ZDF");
  EXPECT_FALSE(fs::exists(home_ / "sender.TAB"));
}

// outside.txt really exists one level above the drive, so a refusal cannot come from a missing
// file. TELE1\..\..\outside.txt enters one folder and leaves two, which would end above the root.
TEST_F(DosTest, PathsNeverClimbAboveTheRoot) {
  HostWrite(root_ / "outside.txt", "secret");
  HostWrite(home_ / "TELE1" / "A.VTX", "a");
  const char* climbing[] = {"..\\outside.txt", "C:\\..\\outside.txt", "TELE1\\..\\..\\outside.txt",
                            "/../outside.txt"};
  for (const char* path : climbing) {
    DosHandle h;
    EXPECT_EQ(dos_->Open(path, DosOpenMode::kRead, &h), kDosAccessDenied) << path;
    EXPECT_EQ(dos_->Create(path, &h), kDosAccessDenied) << path;
    EXPECT_EQ(dos_->Delete(path), kDosAccessDenied) << path;
  }
  EXPECT_EQ(dos_->ChangeDirectory(".."), kDosAccessDenied);
  EXPECT_TRUE(fs::exists(root_ / "outside.txt"));
  // Inside the drive, ".." works.
  ASSERT_EQ(dos_->ChangeDirectory("TELE1"), kDosOk);
  EXPECT_EQ(DosRead("..\\TELE1\\A.VTX"), "a");
  EXPECT_EQ(DosRead(".\\A.VTX"), "a");
}

TEST_F(DosTest, ReadWriteSeekSizeAndAppend) {
  DosHandle h;
  ASSERT_EQ(dos_->Create("DATA.BIN", &h), kDosOk);
  uint32_t written = 0;
  ASSERT_EQ(dos_->Write(h, "0123456789", 10, &written), kDosOk);
  EXPECT_EQ(written, 10u);
  uint32_t pos = 0, size = 0;
  ASSERT_EQ(dos_->Seek(h, 4, DosSeek::kStart, &pos), kDosOk);
  EXPECT_EQ(pos, 4u);
  // Written at position 4, "ab" turns 0123456789 into 0123ab6789 and the length stays 10, so
  // seeking to -3 from the end gives 7.
  ASSERT_EQ(dos_->Write(h, "ab", 2), kDosOk);
  ASSERT_EQ(dos_->Seek(h, -3, DosSeek::kEnd, &pos), kDosOk);
  EXPECT_EQ(pos, 7u);
  char buf[8] = {};
  uint32_t n = 0;
  ASSERT_EQ(dos_->Read(h, buf, 8, &n), kDosOk);
  EXPECT_EQ(std::string(buf, n), "789");  // short read at the end is no error
  ASSERT_EQ(dos_->Size(h, &size), kDosOk);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(dos_->Close(h), kDosOk);
  EXPECT_EQ(dos_->Close(h), kDosInvalidHandle);
  EXPECT_EQ(dos_->Read(h, buf, 1, &n), kDosInvalidHandle);

  ASSERT_EQ(dos_->Append("DATA.BIN", &h), kDosOk);
  ASSERT_EQ(dos_->Write(h, "Z", 1), kDosOk);
  dos_->Close(h);
  ASSERT_EQ(dos_->Append("NEW.TXT", &h), kDosOk);  // appending creates
  ASSERT_EQ(dos_->Write(h, "n", 1), kDosOk);
  dos_->Close(h);
  EXPECT_EQ(HostRead(home_ / "DATA.BIN"), "0123ab6789Z");
  EXPECT_EQ(HostRead(home_ / "NEW.TXT"), "n");

  // Access rights of the open mode.
  ASSERT_EQ(dos_->Open("DATA.BIN", DosOpenMode::kRead, &h), kDosOk);
  EXPECT_EQ(dos_->Write(h, "x", 1), kDosAccessDenied);
  dos_->Close(h);
  ASSERT_EQ(dos_->Open("DATA.BIN", DosOpenMode::kWrite, &h), kDosOk);
  EXPECT_EQ(dos_->Read(h, buf, 1, &n), kDosAccessDenied);
  // Open for writing does not truncate; a write of nothing cuts the file.
  ASSERT_EQ(dos_->Seek(h, 3, DosSeek::kStart), kDosOk);
  // The file holds 0123ab6789Z here. Cutting at position 3 leaves "012", bytes that could not be
  // there if opening for writing had emptied the file.
  ASSERT_EQ(dos_->Write(h, "", 0), kDosOk);
  dos_->Close(h);
  EXPECT_EQ(HostRead(home_ / "DATA.BIN"), "012");
}

// The missing host write permission must show up as the DOS read-only attribute. On Unix, deleting
// a file depends on the permissions of its folder, so the refusal of Delete has to come from the
// services themselves.
TEST_F(DosTest, ReadOnlyFilesRefuseWritesAndDeletion) {
  HostWrite(home_ / "LOCKED.TXT", "keep");
  fs::permissions(home_ / "LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read);
  DosHandle h;
  EXPECT_EQ(dos_->Open("LOCKED.TXT", DosOpenMode::kReadWrite, &h), kDosAccessDenied);
  EXPECT_EQ(dos_->Create("LOCKED.TXT", &h), kDosAccessDenied);
  EXPECT_EQ(dos_->Delete("LOCKED.TXT"), kDosAccessDenied);
  uint8_t attributes = 0;
  ASSERT_EQ(dos_->GetAttributes("locked.txt", &attributes), kDosOk);
  EXPECT_TRUE(attributes & kDosAttrReadOnly);
  EXPECT_EQ(DosRead("LOCKED.TXT"), "keep");
}

TEST_F(DosTest, TooManyOpenFiles) {
  HostWrite(home_ / "A.TXT", "a");
  std::vector<DosHandle> handles;
  DosHandle h;
  uint16_t err;
  while ((err = dos_->Open("A.TXT", DosOpenMode::kRead, &h)) == kDosOk) handles.push_back(h);
  EXPECT_EQ(err, kDosTooManyOpenFiles);
  // Five of the kMaxHandles numbers are not for Open to hand out, so that many fewer calls succeed
  // before the error.
  EXPECT_EQ(handles.size(), static_cast<size_t>(Dos::kMaxHandles - 5));
  // Creating while full leaves no file behind.
  EXPECT_EQ(dos_->Create("B.TXT", &h), kDosTooManyOpenFiles);
  EXPECT_FALSE(fs::exists(home_ / "B.TXT"));
  ASSERT_EQ(dos_->Close(handles.back()), kDosOk);
  EXPECT_EQ(dos_->Open("A.TXT", DosOpenMode::kRead, &h), kDosOk);
}

TEST_F(DosTest, ReadLineHandlesLineEnds) {
  // 45 characters more than the 255 that ReadLine is expected to return. The excess must be
  // dropped, not delivered as another line, since "last" comes next in the expected list.
  std::string long_line(300, 'x');
  HostWrite(home_ / "TEXT.TXT", "one\r\ntwo\nthree\r\n\r\n" + long_line + "\r\nlast");
  HostWrite(home_ / "CTRLZ.TXT",
            "a\r\nb\r\n\x1A"
            "garbage\r\n");
  struct Case {
    const char* file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"TEXT.TXT", {"one", "two", "three", "", std::string(255, 'x'), "last"}},
      {"CTRLZ.TXT", {"a", "b"}},
  };
  for (const Case& c : cases) {
    DosHandle h;
    ASSERT_EQ(dos_->Open(c.file, DosOpenMode::kRead, &h), kDosOk);
    std::vector<std::string> got;
    std::string line;
    bool eof = false;
    // The guard keeps a ReadLine that does not report the end from hanging the test; the longer
    // case needs seven calls, six lines and the end.
    for (int guard = 0; guard < 20; ++guard) {
      ASSERT_EQ(dos_->ReadLine(h, &line, &eof), kDosOk);
      // The end takes a call of its own that carries no line, so "last", which has no line end,
      // must still arrive with eof false.
      if (eof) break;
      got.push_back(line);
    }
    EXPECT_TRUE(eof);
    EXPECT_EQ(got, c.lines) << c.file;
    // Once at the end, it stays there.
    ASSERT_EQ(dos_->ReadLine(h, &line, &eof), kDosOk);
    EXPECT_TRUE(eof);
    dos_->Close(h);
  }
}

TEST_F(DosTest, WriteLineWritesCrLf) {
  DosHandle h;
  ASSERT_EQ(dos_->Create("OUT.TXT", &h), kDosOk);
  ASSERT_EQ(dos_->WriteLine(h, "J"), kDosOk);
  ASSERT_EQ(dos_->WriteLine(h, ""), kDosOk);
  dos_->Close(h);
  EXPECT_EQ(HostRead(home_ / "OUT.TXT"), "J\r\n\r\n");
}

// Two of the eight files must stay hidden because DOS cannot name them: "long-name" has nine
// characters before the dot where eight are allowed, and x.y.vtx has two dots. The others are
// expected in upper case and sorted, whatever order the host lists them in.
TEST_F(DosTest, FindFirstAndNextSearchOneFolder) {
  for (const char* n : {"ARD00.vtx", "ard01.VTX", "AP.vtx", "A5.vtx", "ZDF00.vtx", "ARD.stb",
                        "long-name.vtx", "x.y.vtx"})
    HostWrite(home_ / "TELE1" / n, "12345");
  fs::create_directories(home_ / "TELE1" / "SUB.VTX");
  struct Case {
    const char* pattern;
    uint8_t attributes;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"TELE1\\??.vtx", 0, {"A5.VTX", "AP.VTX"}},
      {"TELE1\\ARD??.vtx", 0, {"ARD00.VTX", "ARD01.VTX"}},
      {"TELE1\\*??.vtx", 0, {"A5.VTX", "AP.VTX", "ARD00.VTX", "ARD01.VTX", "ZDF00.VTX"}},
      {"TELE1\\*??.vtx",
       kDosAttrAll,
       {"A5.VTX", "AP.VTX", "ARD00.VTX", "ARD01.VTX", "SUB.VTX", "ZDF00.VTX"}},
      {"TELE1\\*.*",
       kDosAttrDirectory,
       {".", "..", "A5.VTX", "AP.VTX", "ARD.STB", "ARD00.VTX", "ARD01.VTX", "SUB.VTX",
        "ZDF00.VTX"}},
      {"*.*", kDosAttrDirectory, {"TELE1"}},  // no dot entries at the root
      {"TELE1\\QQ*.*", kDosAttrAll, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern, c.attributes), c.names) << c.pattern;

  DosSearch s;
  EXPECT_EQ(dos_->FindFirst("TELE1\\QQ*.*", 0, &s), kDosNoMoreFiles);
  EXPECT_EQ(dos_->FindFirst("TELE7\\*.vtx", 0, &s), kDosPathNotFound);
  ASSERT_EQ(dos_->FindFirst("tele1\\ARD00.VTX", 0, &s), kDosOk);
  EXPECT_EQ(s.found.size, 5u);
  EXPECT_EQ(s.found.attributes & kDosAttrDirectory, 0);
  EXPECT_EQ(dos_->FindNext(&s), kDosNoMoreFiles);
}

TEST_F(DosTest, DeletingWhatASearchFindsEmptiesTheFolder) {
  for (const char* n : {"ARD00.vtx", "ARD01.vtx", "ZDF00.vtx"}) HostWrite(home_ / "TELE1" / n, "x");
  DosSearch s;
  // Files vanish while the search is still running, and it must go on to ARD01 after ARD00 is
  // gone. The found name comes without its folder, so the prefix is put back for Delete.
  for (uint16_t e = dos_->FindFirst("TELE1\\ARD??.vtx", kDosAttrAll, &s); e == kDosOk;
       e = dos_->FindNext(&s))
    EXPECT_EQ(dos_->Delete("TELE1\\" + s.found.name), kDosOk) << s.found.name;
  EXPECT_EQ(Find("TELE1\\*.*"), std::vector<std::string>{"ZDF00.VTX"});
  EXPECT_EQ(dos_->Delete("TELE1\\ARD00.vtx"), kDosFileNotFound);
  EXPECT_EQ(dos_->Delete("TELE5\\ARD00.vtx"), kDosPathNotFound);
  EXPECT_EQ(dos_->Delete("TELE1"), kDosAccessDenied);
}

TEST_F(DosTest, FoldersAndTheCurrentDirectory) {
  char process_cwd[4096];
  ASSERT_NE(::getcwd(process_cwd, sizeof process_cwd), nullptr);
  EXPECT_EQ(dos_->CurrentDirectory(), "C:\\");
  ASSERT_EQ(dos_->MakeDirectory("TELE1"), kDosOk);
  EXPECT_EQ(dos_->MakeDirectory("tele1"), kDosAccessDenied);  // exists
  EXPECT_EQ(dos_->MakeDirectory("NO\\SUB"), kDosPathNotFound);
  ASSERT_EQ(dos_->ChangeDirectory("tele1"), kDosOk);
  EXPECT_EQ(dos_->CurrentDirectory(), "C:\\TELE1");
  EXPECT_STREQ(fs::current_path().c_str(), process_cwd);  // the process stays where it was

  DosHandle h;
  ASSERT_EQ(dos_->Create("PAGE.VTX", &h), kDosOk);
  dos_->Close(h);
  EXPECT_TRUE(fs::exists(home_ / "TELE1" / "PAGE.VTX"));
  // The folder is both current and not empty; the code for the current directory must win over the
  // access error that the same call gives further down.
  EXPECT_EQ(dos_->RemoveDirectory("\\TELE1"), kDosRemoveCurrentDirectory);
  ASSERT_EQ(dos_->ChangeDirectory("C:\\"), kDosOk);
  EXPECT_EQ(dos_->RemoveDirectory("TELE1"), kDosAccessDenied);  // not empty
  ASSERT_EQ(dos_->Delete("TELE1\\PAGE.VTX"), kDosOk);
  EXPECT_EQ(dos_->RemoveDirectory("TELE1"), kDosOk);
  EXPECT_EQ(dos_->RemoveDirectory("TELE1"), kDosPathNotFound);
  EXPECT_EQ(dos_->ChangeDirectory("TELE1"), kDosPathNotFound);
  EXPECT_EQ(dos_->CurrentDirectory(), "C:\\");
}

// The rename of POSIX silently replaces an existing target, so the refusal has to be made by the
// services.
TEST_F(DosTest, RenameKeepsExistingTargets) {
  HostWrite(home_ / "A.TXT", "a");
  HostWrite(home_ / "B.TXT", "b");
  EXPECT_EQ(dos_->Rename("A.TXT", "B.TXT"), kDosAccessDenied);
  EXPECT_EQ(dos_->Rename("MISSING.TXT", "C.TXT"), kDosFileNotFound);
  EXPECT_EQ(dos_->Rename("A.TXT", "NO\\C.TXT"), kDosPathNotFound);
  ASSERT_EQ(dos_->Rename("a.txt", "C.TXT"), kDosOk);
  EXPECT_EQ(HostRead(home_ / "C.TXT"), "a");
  EXPECT_EQ(HostRead(home_ / "B.TXT"), "b");
  EXPECT_FALSE(fs::exists(home_ / "A.TXT"));
}

TEST_F(DosTest, ReplacementAppearsWholeOnClose) {
  HostWrite(home_ / "Sender.tab", "old");
  DosHandle h;
  ASSERT_EQ(dos_->CreateReplacement("SENDER.TAB", &h), kDosOk);
  ASSERT_EQ(dos_->Write(h, "new content", 11), kDosOk);
  // Until the close, readers see the old file and no stray name.
  EXPECT_EQ(HostRead(home_ / "Sender.tab"), "old");
  // The temporary lies in this same folder, so the search must leave it out even when asked for
  // all attributes.
  EXPECT_EQ(Find("*.*", kDosAttrAll), std::vector<std::string>{"SENDER.TAB"});
  ASSERT_EQ(dos_->Close(h), kDosOk);
  // The new content belongs under the host's spelling, although SENDER.TAB was asked for. One
  // entry in the folder then shows that neither a second spelling nor the temporary is left.
  EXPECT_EQ(HostRead(home_ / "Sender.tab"), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);

  ASSERT_EQ(dos_->CreateReplacement("SENDER.TAB", &h), kDosOk);
  ASSERT_EQ(dos_->Write(h, "half", 4), kDosOk);
  ASSERT_EQ(dos_->Discard(h), kDosOk);
  EXPECT_EQ(HostRead(home_ / "Sender.tab"), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);

  // A replacement still open when the machine goes away is thrown away.
  ASSERT_EQ(dos_->CreateReplacement("SETUP.VTX", &h), kDosOk);
  dos_.reset();
  EXPECT_FALSE(fs::exists(home_ / "SETUP.VTX"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
}

TEST_F(DosTest, TemporariesLeftByAKilledRunGoWhenTheirFolderIsWrittenOrRemoved) {
  // What a run killed between write and rename leaves behind.
  const fs::path tele1 = home_ / "TELE1", tele2 = home_ / "TELE2";
  // A dot, the target's name, a dot and six letters or digits: the form IsReplacementTemporary
  // accepts. HostWrite has closed the file, so nobody holds a lock on it.
  HostWrite(tele1 / ".MIRA50.vtx.a1B2c3", "half");
  HostWrite(tele1 / "MIRA00.vtx", "page");
  HostWrite(tele2 / ".MIRA07.vtx.Zz9Yy8", "half");
  // Another machine on the same folder, in the middle of a replacement.
  Dos other(home_, {}, nullptr);
  // Two Dos objects in one process are enough for this check, because flock locks belong to the
  // open file description and not to the process. The sweep opens the temporary anew and finds it
  // locked.
  DosHandle busy;
  ASSERT_EQ(other.CreateReplacement("TELE1\\MIRA99.VTX", &busy), kDosOk);

  DosHandle h;
  ASSERT_EQ(dos_->CreateReplacement("TELE1\\MIRA51.VTX", &h), kDosOk);
  ASSERT_EQ(dos_->Close(h), kDosOk);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tele1)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  // Of the four names only .MIRA50.vtx.a1B2c3 goes. The dot sorts before the letters, which puts
  // the busy temporary first; its suffix is random, so only the start is compared.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].rfind(".MIRA99.VTX.", 0), 0u) << "a temporary being written stays";
  EXPECT_EQ(left[1], "MIRA00.vtx");
  EXPECT_EQ(left[2], "MIRA51.VTX");
  ASSERT_EQ(other.Close(busy), kDosOk);
  EXPECT_TRUE(fs::exists(tele1 / "MIRA99.VTX"));

  // A folder that holds only a leftover can be removed.
  EXPECT_EQ(dos_->RemoveDirectory("TELE2"), kDosOk);
  EXPECT_FALSE(fs::exists(tele2));
  // Names that only look similar are other files, and keep the folder.
  HostWrite(tele2 / ".hidden", "x");
  // "bad-1" has only five characters. The second dot is looked for at index 17 - 6 - 1 = 10, where
  // this name has the x of "vtx", so it is refused before the hyphen matters. ".hidden", with 7
  // characters, is below the minimum of 9.
  HostWrite(tele2 / ".MIRA07.vtx.bad-1", "x");
  EXPECT_NE(dos_->RemoveDirectory("TELE2"), kDosOk);
  EXPECT_TRUE(fs::exists(tele2 / ".hidden"));
  EXPECT_TRUE(fs::exists(tele2 / ".MIRA07.vtx.bad-1"));
}

TEST_F(DosTest, ResourceFilesFallBackToTheResourceFolders) {
  // ERRTEXTE.MLX lies in both resource folders and lang must win, being first in the list given to
  // Dos; Haupt.hel is only in common, so the search has to go on to the second.
  HostWrite(root_ / "lang" / "ERRTEXTE.MLX", "lang");
  HostWrite(root_ / "common" / "Haupt.hel", "common");
  HostWrite(root_ / "common" / "ERRTEXTE.MLX", "common");
  EXPECT_EQ(DosRead("ERRTEXTE.MLX"), "lang");
  EXPECT_EQ(DosRead("haupt.HEL"), "common");
  DosHandle h;
  // Only plain names, only for reading.
  EXPECT_EQ(dos_->Open("C:\\ERRTEXTE.MLX", DosOpenMode::kRead, &h), kDosFileNotFound);
  EXPECT_EQ(dos_->Open("ERRTEXTE.MLX", DosOpenMode::kReadWrite, &h), kDosFileNotFound);
  // The user's own copy in the current folder wins.
  HostWrite(home_ / "ErrTexte.mlx", "mine");
  EXPECT_EQ(DosRead("ERRTEXTE.MLX"), "mine");
}

TEST_F(DosTest, PrinterDeviceInRawMode) {
  DosHandle h;
  ASSERT_EQ(dos_->Open("LPT1", DosOpenMode::kWrite, &h), kDosOk);
  uint16_t info = 0;
  ASSERT_EQ(dos_->GetDeviceInfo(h, &info), kDosOk);
  EXPECT_TRUE(info & kDosDevIsDevice);
  EXPECT_FALSE(info & kDosDevRaw);
  // A DOS program reads the device word, adds the raw bit and writes it back with the high byte
  // cleared, as the DOS call for setting it demands.
  ASSERT_EQ(dos_->SetDeviceInfo(h, static_cast<uint16_t>((info | kDosDevRaw) & 0xFF)), kDosOk);
  ASSERT_EQ(dos_->GetDeviceInfo(h, &info), kDosOk);
  EXPECT_TRUE(info & kDosDevRaw);
  // The literal is split after \x1B because 3 is a hex digit and would be taken into the escape.
  // sizeof counts the closing zero byte, hence the - 1 below.
  const char job[] =
      "\x1B"
      "3\x18line\r\n\x0C";
  ASSERT_EQ(dos_->Write(h, job, sizeof job - 1), kDosOk);
  ASSERT_EQ(dos_->Close(h), kDosOk);
  EXPECT_EQ(HostRead(root_ / "spool.prn"), std::string(job, sizeof job - 1));
  EXPECT_FALSE(fs::exists(home_ / "LPT1"));

  // Files are no devices; the device names exist in every folder.
  HostWrite(home_ / "A.TXT", "a");
  ASSERT_EQ(dos_->Open("A.TXT", DosOpenMode::kRead, &h), kDosOk);
  ASSERT_EQ(dos_->GetDeviceInfo(h, &info), kDosOk);
  EXPECT_FALSE(info & kDosDevIsDevice);
  EXPECT_EQ(dos_->SetDeviceInfo(h, kDosDevRaw), kDosInvalidFunction);
  dos_->Close(h);
  // NUL accepts the bytes and keeps nothing. The single entry counted below is A.TXT, so no device
  // name has become a host file.
  ASSERT_EQ(dos_->Create("NUL", &h), kDosOk);
  EXPECT_EQ(dos_->Write(h, "gone", 4), kDosOk);
  dos_->Close(h);
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pc
