/*
 * Opens real paths and checks what convertFile() reports for different kinds of failure and how
 * much of its result remains. The fixture gives each test a fresh folder and turns a thrown
 * InOutError into a plain code, with 0 for success. Beside that code, the list and the index show
 * how far an opening got: header only, division read, or entries made. The last test also follows
 * the hooks that run along the way.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scan.h"
#include "midi/InOutError.h"

using namespace notenlotse;
namespace fs = std::filesystem;

class FileErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("notenlotse-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const smf::Bytes& bytes) {
    const auto path = (dir_ / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Converts like opening in the window: returns the error code, 0 for none.
  int open(const std::string& path, NoteList& list, std::int32_t& noteIndex) {
    try {
      convertFile(conv_, path, list, noteIndex);
    } catch (const InOutError& e) {
      return e.code();
    }
    return 0;
  }

  fs::path dir_;
  Converter conv_;
};

TEST_F(FileErrors, OpenErrorsMapOntoTheirCodes) {
  fs::create_directory(dir_ / "ordner");
  write("datei", {1});
  const std::pair<std::string, int> cases[] = {
      {(dir_ / "fehlt.mid").string(), 2},
      {(dir_ / "kein-ordner" / "x.mid").string(), 3},
      {(dir_ / "datei" / "x.mid").string(), 3},  // a file used as a folder
      {"", 3},
      {(dir_ / "ordner").string(), 5},  // a folder given as the file
      {"/dev/null", 5},                  // not a regular file
  };
  for (const auto& [path, code] : cases) {
    NoteList list;
    // Reading the division sets the index to 0, so a 7 afterwards shows that it was left alone.
    std::int32_t noteIndex = 7;
    EXPECT_EQ(open(path, list, noteIndex), code) << path;
    // The header stays, nothing else was made, the index is untouched.
    EXPECT_EQ(list.count(), 6) << path;
    EXPECT_EQ(list.line(4), "Datei:" + path);
    EXPECT_EQ(noteIndex, 7) << path;
  }
}

TEST_F(FileErrors, NoFreeDescriptorIsTooManyOpenFiles) {
#ifdef NOTENLOTSE_SANITIZE
  GTEST_SKIP() << "UBSan needs free descriptors for its own checks";
#endif
  const auto path = write("a.mid", smf::headerless(96, smf::scanNote(60, 96)));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // Only the soft limit is lowered. The hard one stays, so the old value can be put back without
  // special rights.
  low.rlim_cur = 0;  // no descriptor may be opened
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  Converter conv;
  NoteList list;
  std::int32_t noteIndex = 0;
  int code = 0;
  // The limit is restored on both ways out before the checks run, as reporting a failure may need
  // descriptors itself.
  try {
    convertFile(conv, path, list, noteIndex);
  } catch (const InOutError& e) {
    ::setrlimit(RLIMIT_NOFILE, &saved);
    code = e.code();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(ioMessage(code), "Too many open files");
}

TEST_F(FileErrors, FifoWithoutWriterIsRefusedNotWaitedFor) {
  const auto path = (dir_ / "pipe.mid").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  NoteList list;
  std::int32_t noteIndex = 3;
  // Opening a pipe for reading normally blocks until a writer comes, so a converter that waited
  // would hang the test rather than fail it.
  EXPECT_EQ(open(path, list, noteIndex), 5);
}

TEST_F(FileErrors, UnreadableFileIsAccessDenied) {
  const auto path = write("gesperrt.mid", smf::headerless(96, smf::scanNote(60, 96)));
  fs::permissions(path, fs::perms::none);
  // Root reads every file, so the open is tried by an unprivileged child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves by _exit(), so it runs neither the rest of the suite nor TearDown(), which
    // would delete the folder. 99 tells a failed change of user from an access error.
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(99);
    NoteList list;
    std::int32_t noteIndex = 0;
    ::_exit(open(path, list, noteIndex));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(FileErrors, PathsAreTakenAsGiven) {
  const auto bytes = smf::headerless(96, smf::cat({smf::scanNote(60, 96), {0x00}}));
  // The last name holds bytes that are not valid UTF-8; they must reach both the file system and
  // the list unchanged.
  for (const std::string name : {"mit Leerzeichen.mid", "Grüße.mid", "roh-\xe4\xff.mid"}) {
    const auto path = write(name, bytes);
    NoteList list;
    std::int32_t noteIndex = 5;
    EXPECT_EQ(open(path, list, noteIndex), 0) << name;
    EXPECT_EQ(list.line(4), "Datei:" + path);
    EXPECT_EQ(list.line(6), "C  2(1/4)");
    EXPECT_EQ(noteIndex, 0);
  }
}

TEST_F(FileErrors, TruncatedFileKeepsEntriesMadeBeforeTheError) {
  const auto path = write("kurz.mid", smf::headerless(96, smf::cat({smf::scanNote(60, 96), {0x00},
                                                                         {0x90, 0x3E, 0x64, 0x30, 0x80, 0x3E, 0x40}})));
  NoteList list;
  std::int32_t noteIndex = 9;
  EXPECT_EQ(open(path, list, noteIndex), 100);
  // Six header lines and two entries: D is entered with its 48 ticks before the file's end behind
  // its velocity raises the error.
  EXPECT_EQ(list.count(), 8);
  EXPECT_EQ(list.line(6), "C  2(1/4)");
  EXPECT_EQ(list.line(7), "D  2(1/8)");
  EXPECT_EQ(noteIndex, 0);
}

// Opening a file as the window does: what each hook sees of the list and the
// index, and which hooks run.
class OpenFile : public FileErrors {};

TEST_F(OpenFile, HooksRunAtTheirPlaceInTheOrder) {
  using smf::cat;
  using smf::headerless;
  using smf::scanNote;
  struct Case {
    const char* name;
    std::optional<smf::Bytes> file;  // none: the file is missing
    std::vector<std::string> log;  // hook, lines, noteIndex, first entry
    int errorCode;
    std::int32_t noteIndex;  // afterwards; 7 before
  };
  // A log line gives hook, line count and index: "first 7 0 C  2(1/4)" means one entry behind six
  // header lines and an index already at 0. The last row makes two entries, yet its firstEntry
  // hook doesn't run, because the scan ends in an error.
  const Case cases[] = {
      {"entries", headerless(96, cat({scanNote(60, 96), {0x00}})), {"header 6 7", "first 7 0 C  2(1/4)"}, 0, 0},
      {"no entry", headerless(96, {0x01, 0x90}), {"header 6 7"}, 0, 0},
      {"missing file", std::nullopt, {"header 6 7"}, 2, 7},
      {"no division", smf::Bytes{'M', 'T', 'h', 'd'}, {"header 6 7"}, 100, 7},
      {"read error after entries",
       headerless(96, cat({scanNote(60, 96), {0x00}, {0x90, 0x3E, 0x64, 0x30, 0x80, 0x3E, 0x40}})), {"header 6 7"}, 100, 0},
  };
  for (const auto& c : cases) {
    const auto path = c.file ? write("lied.mid", *c.file) : (dir_ / "fehlt.mid").string();
    NoteList list;
    std::int32_t noteIndex = 7;
    std::vector<std::string> log;
    const auto note = [&](const char* hook) {
      log.push_back(std::string(hook) + " " + std::to_string(list.count()) + " " + std::to_string(noteIndex) +
                    (list.count() > kHeaderLines ? " " + list.line(kHeaderLines) : ""));
    };
    OpenHooks hooks;
    hooks.headerWritten = [&] {
      EXPECT_EQ(list.line(4), "Datei:" + path) << c.name;
      note("header");
    };
    hooks.firstEntry = [&] { note("first"); };
    int code = 0;
    try {
      convertFile(conv_, path, list, noteIndex, hooks);
    } catch (const InOutError& e) {
      code = e.code();
    }
    EXPECT_EQ(log, c.log) << c.name;
    EXPECT_EQ(code, c.errorCode) << c.name;
    EXPECT_EQ(noteIndex, c.noteIndex) << c.name;
  }
}
