// POSIX: what the atomic writer does with each kind of target. A regular file
// is replaced, a FIFO or a device is written through and stays what it is, a
// link's destination is replaced and the link stays, a folder is refused.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "platform/work_spread.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

namespace fs = std::filesystem;

using orvex::test::Bytes;

// A FIFO's read end, opened before the write and without waiting, so the
// writer never blocks and a writer that replaced the FIFO cannot hang the test.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {}
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  // What has arrived; the writer is done by then.
  std::string Got() const {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int fd_;
};

enum class Kind { kMissing, kRegular, kFolder, kFifo, kCharDevice, kSocket, kLinkToFile, kLinkToLink, kDangling,
                  kLinkToFolder, kLongName };

struct Row {
  const char* name;
  Kind kind;
  bool written;                                   // the bytes arrive
  WriteObstacle obstacle = WriteObstacle::kNone;  // when refused
};

// The type a path has, without following a link: 'f' file, 'd' folder, 'p'
// FIFO, 'c' character device, 's' socket, 'l' link, '-' nothing.
char TypeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return '-';
  if (S_ISLNK(info.st_mode)) return 'l';
  if (S_ISDIR(info.st_mode)) return 'd';
  if (S_ISFIFO(info.st_mode)) return 'p';
  if (S_ISCHR(info.st_mode)) return 'c';
  if (S_ISSOCK(info.st_mode)) return 's';
  return 'f';
}

TEST(AtomicFileWriterPosix, EachKindOfTarget) {
  const Row rows[] = {
      {"missing file", Kind::kMissing, true},
      {"regular file", Kind::kRegular, true},
      {"folder", Kind::kFolder, false, WriteObstacle::kFolder},
      {"FIFO", Kind::kFifo, true},
      {"character device", Kind::kCharDevice, true},
      {"socket", Kind::kSocket, false},
      {"link to a file", Kind::kLinkToFile, true},
      {"link to a link to a file", Kind::kLinkToLink, true},
      {"link to nothing yet", Kind::kDangling, true},
      {"link to a folder", Kind::kLinkToFolder, false, WriteObstacle::kFolder},
      {"name of 250 bytes", Kind::kLongName, true},
  };
  for (const Row& row : rows) {
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::path target = root / "target";
    fs::path destination = target;  // where the bytes should land
    std::function<std::string()> read = [&] { return dir.Read(fs::relative(destination, root).string()); };
    std::optional<FifoReader> reader;
    int socket = -1;
    switch (row.kind) {
      case Kind::kMissing: break;
      case Kind::kRegular: dir.Write("target", "old"); break;
      case Kind::kFolder: dir.Write("target/inside", "keep"); break;
      case Kind::kFifo:
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        reader.emplace(target);
        read = [&] { return reader->Got(); };
        break;
      case Kind::kCharDevice:
        // The null device's numbers: whatever goes in is gone, and nothing on the machine is at stake.
        if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          std::cout << "[ SKIPPED  ] " << row.name << ": only root makes device nodes\n";
          continue;
        }
        read = [] { return std::string("through"); };
        break;
      case Kind::kSocket: {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(target.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, target.c_str());
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
      }
      case Kind::kLinkToFile:
        destination = root / "sub" / "real";
        dir.Write("sub/real", "old");
        fs::create_symlink("sub/real", target);
        break;
      case Kind::kLinkToLink:
        destination = root / "real";
        dir.Write("real", "old");
        fs::create_symlink(root / "middle", target);
        fs::create_symlink("real", root / "middle");
        break;
      case Kind::kDangling:
        destination = root / "later";
        fs::create_symlink("later", target);
        break;
      case Kind::kLinkToFolder:
        dir.MakeFolder("folder");
        fs::create_directory_symlink("folder", target);
        break;
      case Kind::kLongName:
        target = destination = root / std::string(250, 'n');
        dir.Write(target.filename().string(), "old");
        break;
    }
    const char typeBefore = TypeOf(target);
    const char destinationTypeBefore = TypeOf(destination);
    std::u16string reason;
    const bool wrote = WriteFileAtomically(test::ToCoreText(target), Bytes("new content"), &reason);
    EXPECT_EQ(wrote, row.written) << row.name << ": " << text::Utf16ToUtf8(reason);
    if (row.written) {
      EXPECT_EQ(read(), row.kind == Kind::kCharDevice ? "through" : "new content") << row.name;
    }
    EXPECT_EQ(TypeOf(target), row.kind == Kind::kMissing ? 'f' : typeBefore) << row.name << ": the target stays what it was";
    if (destination != target && destinationTypeBefore != '-') {
      EXPECT_EQ(TypeOf(destination), destinationTypeBefore) << row.name;
    }
    if (!row.written) {
      AtomicFileWriter writer;
      EXPECT_FALSE(writer.Begin(test::ToCoreText(target))) << row.name;
      EXPECT_EQ(writer.Obstacle(), row.obstacle) << row.name;
      EXPECT_EQ(text::Utf16ToUtf8(reason), WriteFailureText(row.obstacle, writer.FailureCode())) << row.name;
    }
    if (row.kind == Kind::kFolder) {
      EXPECT_EQ(dir.Read("target/inside"), "keep");
    }
    // Nothing but what the row laid out: no temporary file left anywhere.
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      EXPECT_EQ(item.path().filename().string().find(".orvex="), std::string::npos) << row.name;
    }
    if (socket >= 0) ::close(socket);
  }
}

// The temporary file's name is short and holds "=", which no listed path can.
TEST(AtomicFileWriterPosix, TemporaryNameIsShortAndNeverAListedName) {
  test::TempDir dir;
  const std::string longName(240, 'x');
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Begin(dir.Join(longName)));
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir.Path())) names.push_back(item.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_LE(names[0].size(), 32u) << names[0];
  EXPECT_NE(names[0].find('='), std::string::npos) << names[0];
  ASSERT_TRUE(writer.Commit());
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / longName));
}

// Batches that go round the same folders leave them to one flush each,
// when asked, and a write is told durable only once its folder is flushed.
TEST(FolderFlushes, EachFolderOnceAcrossBatches) {
  test::TempDir dir;
  dir.MakeFolder("top");
  HeldFolders held;
  WorkPool pool;
  FolderFlushes later;
  const std::uint64_t before = FolderFlushCount();
  std::vector<FolderFlushes::Ticket> tickets;
  for (int batch = 0; batch < 3; ++batch) {
    std::vector<std::unique_ptr<AtomicFileWriter>> writers;
    std::vector<AtomicFileWriter*> pointers;
    for (const char16_t* folder : {u"a", u"b", u"c"}) {
      const std::vector<std::u16string> way = {folder, u"f" + std::u16string(1, static_cast<char16_t>(u'0' + batch))};
      writers.push_back(std::make_unique<AtomicFileWriter>());
      ASSERT_TRUE(writers.back()->BeginBelow(dir.Join("top"), way, held));
      ASSERT_TRUE(writers.back()->Append(Bytes("x")));
      pointers.push_back(writers.back().get());
    }
    const AtomicFileWriter::Committed committed = AtomicFileWriter::CommitTogether(pointers, pool, 2, nullptr, &later);
    EXPECT_EQ(committed.each, std::vector<bool>(3, true));
    for (const FolderFlushes::Ticket& ticket : committed.tickets) EXPECT_FALSE(later.Done(ticket));
    tickets.insert(tickets.end(), committed.tickets.begin(), committed.tickets.end());
    held.RemoveEmptyMadeFolders();
  }
  EXPECT_EQ(FolderFlushCount() - before, 0u) << "nothing flushed before it is asked for";
  later.Flush(std::span<const FolderFlushes::Ticket>(tickets).first(1), pool, 2);
  EXPECT_EQ(FolderFlushCount() - before, 2u) << "\"a\" and \"top\", which took its name";
  EXPECT_TRUE(later.Done(tickets[0]));
  EXPECT_TRUE(later.Done(tickets[3])) << "every write into \"a\" so far";
  EXPECT_FALSE(later.Done(tickets[1]));
  later.FlushAll(pool, 2);
  EXPECT_EQ(FolderFlushCount() - before, 4u);
  for (const FolderFlushes::Ticket& ticket : tickets) EXPECT_TRUE(later.Done(ticket));
  EXPECT_EQ(dir.Read("top/c/f2"), "x");
}

// Under a low open-file limit, files each in its own chain of new folders,
// more folders than the limit, written in batches of as many as WritesAtOnce
// allows: the descriptors stay under the limit, and a folder let go of while
// a pending write still goes into it stays that write's.
TEST(HeldFolders, PendingWritesOutlastTheFoldersLetGo) {
  constexpr std::size_t kFiles = 64;  // 192 folders made
  test::TempDir dir;
  dir.MakeFolder("top");
  rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 128);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<std::string> failed;
  {
    HeldFolders held;
    WorkPool pool;
    const std::size_t batch = WritesAtOnce(128);
    for (std::size_t first = 0; first < kFiles; first += batch) {
      std::vector<std::unique_ptr<AtomicFileWriter>> writers;
      std::vector<AtomicFileWriter*> pointers;
      for (std::size_t n = first; n < std::min(first + batch, kFiles); ++n) {
        const std::u16string chain = u"a" + text::Utf8ToUtf16(std::to_string(n));
        writers.push_back(std::make_unique<AtomicFileWriter>());
        if (!writers.back()->BeginBelow(dir.Join("top"), std::vector<std::u16string> {chain, u"b", u"c", u"f"}, held) ||
            !writers.back()->Append(Bytes(std::to_string(n)))) {
          failed.push_back("begin " + std::to_string(n) + ": " +
                           WriteFailureText(writers.back()->Obstacle(), writers.back()->FailureCode()));
        }
        pointers.push_back(writers.back().get());
      }
      const AtomicFileWriter::Committed committed = AtomicFileWriter::CommitTogether(pointers, pool, 2);
      for (std::size_t i = 0; i < pointers.size(); ++i) {
        if (!committed.each[i]) failed.push_back("commit " + std::to_string(first + i));
      }
    }
  }
  ::setrlimit(RLIMIT_NOFILE, &before);
  for (std::size_t n = 0; n < kFiles; ++n) {
    if (dir.Read("top/a" + std::to_string(n) + "/b/c/f") != std::to_string(n)) failed.push_back("read " + std::to_string(n));
  }
  EXPECT_EQ(failed, std::vector<std::string> {});
}

}  // namespace
}  // namespace orvex::platform
