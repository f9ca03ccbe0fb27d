// Replacing a user's file: all or nothing, the mode of what was there kept,
// nothing but a regular file replaced, no temporary file left behind.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "files/AtomicFile.h"

namespace fs = std::filesystem;
using notenlotse::AtomicFile;

namespace {

// The whole replacement in one step, as callers that need no message take it: 0 or errno.
int replace(const std::string& path, std::span<const std::uint8_t> bytes) {
  // An error met by the constructor comes back from commit(), as the refusal tests check, so those
  // cases can go through here too.
  AtomicFile file(path);
  file.write(bytes);
  return file.commit();
}

const std::vector<std::uint8_t> kNew = {'n', 'e', 'u'};

// A file that can't be opened reads as "", so a missing target fails the comparison instead of
// throwing.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// chmod sets `mode` exactly; a mode given at creation would be cut by the umask.
void put(const fs::path& p, const std::string& text, mode_t mode) {
  // The unnamed stream is closed at the end of this statement, so the text is written out before
  // the mode changes.
  std::ofstream(p, std::ios::binary) << text;
  ::chmod(p.c_str(), mode);
}

// The mask 07777 drops the file type and keeps the permission, set-ID and sticky bits. A failed
// stat gives 0.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A set, because a directory is listed in no fixed order. Hidden entries are included, so a
// leftover temporary file shows up under any name.
std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Gives each test an empty folder of its own and a known umask. The umask belongs to the whole
// process, so it has to be put back for the tests that follow.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, which needs a writable array rather than a
    // literal.
    char pattern[] = "/tmp/atomic-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldMask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  mode_t oldMask_ = 0;
};

// One row of the mode table; `before` counts only when `existing` is true.
struct ModeCase {
  const char* name;
  bool existing;
  mode_t before;  // of the existing file
  mode_t umask;
  mode_t after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileModes : public AtomicFileTest, public ::testing::WithParamInterface<ModeCase> {};

// The old file is set up before the row's umask takes effect, so that mask acts on the replacement
// alone.
TEST_P(AtomicFileModes, ReplacesWholeAndKeepsTheMode) {
  const ModeCase& c = GetParam();
  const fs::path target = dir_ / "lied.mid";
  if (c.existing) put(target, "alter Inhalt", c.before);
  ::umask(c.umask);
  EXPECT_EQ(replace(target.string(), kNew), 0);
  EXPECT_EQ(contents(target), "neu");
  EXPECT_EQ(modeOf(target), c.after);
  EXPECT_EQ(names(dir_), std::set<std::string>{"lied.mid"}) << "no temporary file left";
}

// New files start from 0666 less the umask: 022 gives 0644, 077 gives 0600. For an existing file
// the mask must not count: 0664 under 077 stays 0664, where applying it would give 0600.
INSTANTIATE_TEST_SUITE_P(Table, AtomicFileModes,
                         ::testing::Values(ModeCase{"new_file_takes_the_umask", false, 0, 022, 0644},
                                           ModeCase{"new_file_private_umask", false, 0, 077, 0600},
                                           ModeCase{"existing_mode_kept", true, 0640, 022, 0640},
                                           ModeCase{"umask_not_applied_to_existing", true, 0664, 077, 0664},
                                           ModeCase{"existing_private_stays_private", true, 0600, 0, 0600},
                                           ModeCase{"executable_bit_kept", true, 0755, 022, 0755}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AtomicFileTest, ReplacedAsRootTheFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to someone else";
  // Another user's private file, and one whose set-group-ID bit a change
  // of owner would clear.
  const uid_t someone = 65534;
  const gid_t theirGroup = 65533;
  for (const mode_t mode : {mode_t{0600}, mode_t{02750}}) {
    const fs::path target = dir_ / "lied.mid";
    // On the second pass this overwrites the file the first pass left, and chown and chmod then
    // set it up afresh.
    put(target, "alt", 0600);
    ASSERT_EQ(::chown(target.c_str(), someone, theirGroup), 0);
    // The mode comes after the owner, because the chown above could itself strip the set-group-ID
    // bit from 02750.
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    EXPECT_EQ(replace(target.string(), kNew), 0);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, someone);
    EXPECT_EQ(st.st_gid, theirGroup);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(contents(target), "neu");
  }
}

// `error` is the expected errno. `refused` is true where something other than a regular file
// stands at the target, and false where the path itself fails, as with the missing folder.
struct RefusedCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> make;  // what stands there; returns the target
  int error;
  bool refused;
  std::function<bool(const fs::path& target)> unchanged;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AtomicFileRefuses : public AtomicFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AtomicFileRefuses, LeavesWhatIsThereAndWritesNothing) {
  const RefusedCase& c = GetParam();
  const fs::path target = c.make(dir_);
  // Taken after `make`, so what the row set up counts as already there.
  const auto before = names(dir_);
  {
    // The object's scope ends before the folder is listed again, so its destructor has run by
    // then. Every call on the failed object must be harmless, and commit() must repeat the
    // constructor's error.
    AtomicFile file(target.string());
    EXPECT_EQ(file.error(), c.error);
    EXPECT_EQ(file.refused(), c.refused);
    EXPECT_EQ(file.fd(), -1);
    EXPECT_FALSE(file.write(kNew));
    EXPECT_EQ(file.commit(), c.error);
  }
  EXPECT_EQ(replace(target.string(), kNew), c.error);
  EXPECT_TRUE(c.unchanged(target));
  EXPECT_EQ(names(dir_), before) << "nothing added beside it";
}

// symlink_status looks at the entry itself, so a link to a FIFO doesn't pass as one.
const auto isFifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };

INSTANTIATE_TEST_SUITE_P(
    Table, AtomicFileRefuses,
    ::testing::Values(
        RefusedCase{"missing_folder", [](const fs::path& d) { return d / "fehlt" / "lied.mid"; }, ENOENT, false,
                    [](const fs::path& where) { return !fs::exists(where.parent_path()); }},
        RefusedCase{"folder",
                    [](const fs::path& d) {
                      fs::create_directory(d / "ordner.mid");
                      return d / "ordner.mid";
                    },
                    EISDIR, true, [](const fs::path& where) { return fs::is_directory(where) && fs::is_empty(where); }},
        RefusedCase{"fifo",
                    [](const fs::path& d) {
                      ::mkfifo((d / "pipe.mid").c_str(), 0644);
                      return d / "pipe.mid";
                    },
                    EEXIST, true, isFifo},
        RefusedCase{"link_to_a_fifo",
                    [](const fs::path& d) {
                      ::mkfifo((d / "pipe").c_str(), 0644);
                      // A relative link is resolved from the folder it lies in, so this one leads
                      // to `d / "pipe"`.
                      fs::create_symlink("pipe", d / "lied.mid");
                      return d / "lied.mid";
                    },
                    EEXIST, true,
                    [](const fs::path& where) { return fs::is_symlink(where) && isFifo(where.parent_path() / "pipe"); }},
        RefusedCase{"dangling_link",
                    [](const fs::path& d) {
                      // The link's folder doesn't exist either; its absence afterwards shows that
                      // nothing was created by following the link.
                      fs::create_symlink("nirgends/lied.mid", d / "lied.mid");
                      return d / "lied.mid";
                    },
                    EEXIST, true,
                    [](const fs::path& where) { return fs::is_symlink(where) && !fs::exists(where.parent_path() / "nirgends"); }},
        RefusedCase{"link_to_a_device",
                    [](const fs::path& d) {
                      fs::create_symlink("/dev/null", d / "lied.mid");
                      return d / "lied.mid";
                    },
                    EEXIST, true, [](const fs::path& where) { return fs::is_symlink(where); }},
        RefusedCase{"link_to_a_file",
                    [](const fs::path& d) {
                      put(d / "echt.mid", "alt", 0640);
                      fs::create_symlink("echt.mid", d / "lied.mid");
                      return d / "lied.mid";
                    },
                    EEXIST, true,
                    [](const fs::path& where) {
                      // Two checks for two mistakes: replacing the link would fail the first,
                      // writing through it the second.
                      return fs::is_symlink(where) && contents(where.parent_path() / "echt.mid") == "alt";
                    }},
        RefusedCase{"device", [](const fs::path&) { return fs::path("/dev/null"); }, EEXIST, true,
                    [](const fs::path& where) { return fs::is_character_file(where); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AtomicFileTest, NamesUpToTheFileSystemsLimitWork) {
  // The temporary name is short: a 255-byte name is not pushed over the limit.
  // Names made in place: GCC 12 takes a joined temporary here for an
  // overflow (-Warray-bounds) that can't happen.
  std::string name(251, 'x');
  // 251 + 4 = 255 bytes, the longest name allowed; the name built below has 256.
  name.append(".mid");
  const std::string target = dir_.string() + '/' + name;
  EXPECT_EQ(replace(target, kNew), 0);
  EXPECT_EQ(contents(target), "neu");
  std::string tooLongName = dir_.string();
  tooLongName.append(1, '/').append(256, 'x');
  AtomicFile tooLong(tooLongName);
  EXPECT_EQ(tooLong.error(), ENAMETOOLONG);
  EXPECT_EQ(tooLong.message(), "Der Dateiname ist zu lang.");
}

TEST_F(AtomicFileTest, MessagesNameTheRealCause) {
  EXPECT_EQ(AtomicFile("").message(), "Es ist kein Dateiname angegeben.");
  EXPECT_EQ(AtomicFile((dir_ / "fehlt" / "lied.mid").string()).message(), "Der Ordner existiert nicht.");
  // No such folder was made: the trailing slash alone is enough for this message.
  EXPECT_EQ(AtomicFile((dir_ / "ordner/").string()).message(), "Das ist ein Ordner, keine Datei.");
  // `echt.mid` doesn't exist here, so the link dangles and is still reported as a link.
  fs::create_symlink("echt.mid", dir_ / "lied.mid");
  EXPECT_EQ(AtomicFile((dir_ / "lied.mid").string()).message(),
            "Dort ist ein symbolischer Verweis; er wird weder verfolgt noch ersetzt.");
  EXPECT_EQ(AtomicFile("/dev/null").message(),
            "Dort ist eine Gerätedatei, keine gewöhnliche Datei; sie bleibt, wie sie ist.");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.mid").c_str(), 0644), 0);
  EXPECT_EQ(AtomicFile((dir_ / "pipe.mid").string()).message(),
            "Dort ist eine benannte Pipe (FIFO), keine gewöhnliche Datei; sie bleibt, wie sie ist.");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir_ / "sock.mid").string();
  // Strictly less, so that a zero byte from the cleared struct remains behind the copied path.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  socketPath.copy(address.sun_path, socketPath.size());
  // bind creates the socket's entry in the folder. Closing the descriptor doesn't remove it; that
  // is left to TearDown.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_EQ(AtomicFile(socketPath).message(),
            "Dort ist ein Socket, keine gewöhnliche Datei; er bleibt, wie er ist.");
  ::close(sock);
  // The control case: a free name in an existing folder gives no error and thus an empty message.
  EXPECT_EQ(AtomicFile((dir_ / "neu.mid").string()).message(), "");
}

// Covers two ways to fail: an object destroyed without commit(), and a commit() whose rename can't
// succeed.
TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path target = dir_ / "lied.mid";
  put(target, "alt", 0644);
  {
    // Given up before commit: the old file stays whole.
    AtomicFile file(target.string());
    ASSERT_EQ(file.error(), 0);
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    EXPECT_TRUE(file.write(kNew));
  }
  EXPECT_EQ(contents(target), "alt");
  EXPECT_EQ(names(dir_), std::set<std::string>{"lied.mid"});

  // The rename fails: a folder took the file's place meanwhile.
  AtomicFile file(target.string());
  // The target is still a regular file at this point, so the constructor accepts it; the swap
  // below comes too late for that check and only commit() can meet it.
  ASSERT_EQ(file.error(), 0);
  EXPECT_TRUE(file.write(kNew));
  fs::remove(target);
  fs::create_directory(target);
  // Something inside the folder, to show afterwards that it wasn't removed or replaced.
  fs::create_directory(target / "voll");
  EXPECT_NE(file.commit(), 0);
  EXPECT_TRUE(fs::is_directory(target / "voll"));
  // `file` is still alive here, so commit() itself must have removed the temporary file, not the
  // destructor.
  EXPECT_EQ(names(dir_), std::set<std::string>{"lied.mid"});
}

}  // namespace
