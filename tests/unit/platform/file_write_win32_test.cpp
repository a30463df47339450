// Windows: what the atomic writer does with each kind of target, and the
// held way down that BeginBelow walks: device names refused, folders in the
// wrong place told apart, links and junctions met instead of followed, the
// held folders kept from being renamed, made folders taken back.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

namespace fs = std::filesystem;

using orvex::test::Bytes;
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::vector<std::string> Names(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    names.push_back(item.path().lexically_relative(root).generic_string() + (item.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Turns the empty folder `junction` into a junction to `destination` (a full
// path); false where the system cannot make one.
bool MakeJunction(const std::u16string& junction, const std::u16string& destination) {
  const std::u16string substitute = u"\\??\\" + destination;
  const std::size_t substituteBytes = substitute.size() * 2;
  const std::size_t printBytes = destination.size() * 2;
  // REPARSE_DATA_BUFFER's mount point form: tag, lengths, then both names, each ended by a zero.
  std::vector<std::uint8_t> buffer(8 + 8 + substituteBytes + 2 + printBytes + 2);
  auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<std::uint8_t>(value);
    buffer[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, substituteBytes);
  put16(12, substituteBytes + 2);
  put16(14, printBytes);
  std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
  std::memcpy(buffer.data() + 16 + substituteBytes + 2, destination.data(), printBytes);
  HANDLE folder = CreateFileW(W(junction), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &returned, nullptr) != 0;
  CloseHandle(folder);
  return made && (GetFileAttributesW(W(junction)) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST(AtomicFileWriterWin32, EachKindOfTarget) {
  struct Row {
    const char* name;
    std::string target;
    std::string before;  // "" nothing, "file", "folder"
    bool written;
    WriteObstacle obstacle = WriteObstacle::kNone;
  };
  const Row rows[] = {
      {"missing file", "target", "", true},
      {"regular file", "target", "file", true},
      {"folder", "target", "folder", false, WriteObstacle::kFolder},
      {"device name", "CON", "", false, WriteObstacle::kDeviceName},
      {"device name with an extension", "aux.txt", "", false, WriteObstacle::kDeviceName},
      {"device name in lower case", "nul", "", false, WriteObstacle::kDeviceName},
      {"name of 250 characters", std::string(250, 'n'), "file", true},
  };
  for (const Row& row : rows) {
    test::TempDir dir;
    if (row.before == "file") dir.Write(row.target, "old");
    if (row.before == "folder") dir.Write(row.target + "/inside", "keep");
    const std::vector<std::string> before = Names(dir.Path());
    AtomicFileWriter writer;
    const bool wrote = writer.Begin(dir.Join(row.target)) && writer.Append(Bytes("new content")) && writer.Commit();
    EXPECT_EQ(wrote, row.written) << row.name;
    EXPECT_EQ(writer.Obstacle(), row.obstacle) << row.name;
    if (row.written) {
      EXPECT_EQ(dir.Read(row.target), "new content") << row.name;
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {row.target}) << row.name << ": no temporary file left";
    } else {
      EXPECT_EQ(Names(dir.Path()), before) << row.name << ": nothing changes";
    }
  }
}

TEST(AtomicFileWriterWin32, TemporaryNameIsShortAndNeverAListedName) {
  test::TempDir dir;
  const std::string longName(240, 'x');
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Begin(dir.Join(longName)));
  const std::vector<std::string> names = Names(dir.Path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_LE(names[0].size(), 32u) << names[0];
  EXPECT_NE(names[0].find('='), std::string::npos) << names[0];
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string> {longName});
}

// The way down BeginBelow walks, and what CheckBelow tells of it beforehand.
TEST(AtomicFileWriterWin32, WalkBelowAFolder) {
  struct Row {
    const char* name;
    std::vector<std::u16string> parts;
    bool written;
    WriteObstacle obstacle = WriteObstacle::kNone;
  };
  const Row rows[] = {
      {"existing folders", {u"data", u"a.pak"}, true},
      {"folders to make", {u"new", u"deep", u"b.pak"}, true},
      {"a folder where the file should be", {u"data", u"folder"}, false, WriteObstacle::kFolder},
      {"a file where a folder should be", {u"data", u"file", u"c.pak"}, false, WriteObstacle::kFileOnTheWay},
      {"a file where a folder to make should be", {u"data", u"file", u"new", u"d.pak"}, false,
       WriteObstacle::kFileOnTheWay},
      {"a device name on the way", {u"new", u"aux", u"e.pak"}, false, WriteObstacle::kDeviceName},
  };
  for (const Row& row : rows) {
    test::TempDir dir;
    dir.Write("data/file", "a file");
    dir.Write("data/folder/inside", "keep");
    const std::vector<std::string> before = Names(dir.Path());
    AtomicFileWriter check;
    EXPECT_EQ(check.CheckBelow(dir.Text(), row.parts), row.written) << row.name;
    EXPECT_EQ(check.Obstacle(), row.obstacle) << row.name;
    EXPECT_EQ(Names(dir.Path()), before) << row.name << ": a check makes nothing";
    {
      AtomicFileWriter writer;
      EXPECT_EQ(writer.BeginBelow(dir.Text(), row.parts), row.written) << row.name;
      EXPECT_EQ(writer.Obstacle(), row.obstacle) << row.name;
    }
    EXPECT_EQ(Names(dir.Path()), before) << row.name << ": a writer given up takes back what it made";
    AtomicFileWriter writer;
    if (row.written) {
      ASSERT_TRUE(writer.BeginBelow(dir.Text(), row.parts) && writer.Append(Bytes("new")) && writer.Commit());
      std::string relative;
      for (const std::u16string& part : row.parts) relative += (relative.empty() ? "" : "/") + text::Utf16ToUtf8(part);
      EXPECT_EQ(dir.Read(relative), "new") << row.name;
    }
  }
}

// While a write goes on, the folders on its way cannot be renamed: no folder
// can be swapped for a junction between the walk and the rename.
TEST(AtomicFileWriterWin32, HeldFoldersCannotBeMovedAway) {
  test::TempDir dir;
  dir.Write("data/sub/keep", "kept");
  AtomicFileWriter writer;
  const std::vector<std::u16string> parts = {u"data", u"sub", u"a.pak"};
  ASSERT_TRUE(writer.BeginBelow(dir.Text(), parts));
  for (const char* folder : {"data", "data/sub"}) {
    EXPECT_FALSE(MoveFileW(W(dir.Join(folder)), W(dir.Join("moved")))) << folder;
  }
  ASSERT_TRUE(writer.Append(Bytes("new")) && writer.Commit());
  EXPECT_EQ(dir.Read("data/sub/a.pak"), "new");
  EXPECT_TRUE(MoveFileW(W(dir.Join("data")), W(dir.Join("moved")))) << "released once the write is done";
}

// Whether a handle opened on `link` without following it holds the link
// itself, as Windows does. Wine 8 makes folder links (as its own system's
// links) but opens their destination even when told not to follow.
bool OpensLinksUnfollowed(const std::u16string& link) {
  HANDLE handle = CreateFileW(W(link), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info {};
  const bool held = GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  CloseHandle(handle);
  return held;
}

// A junction (or a folder link) on the way is met, never followed. Wine 8
// makes no junction, and opens a folder link's destination even when told not
// to follow it; there the walk's rows above and the held folders stand for it.
TEST(AtomicFileWriterWin32, AJunctionOnTheWayIsMet) {
  test::TempDir dir;
  dir.MakeFolder("outside");
  dir.MakeFolder("base/link");
  const std::u16string link = dir.Join("base\\link");
  if (!MakeJunction(link, dir.Join("outside"))) {
    RemoveDirectoryW(W(link));
    if (!CreateSymbolicLinkW(W(link), W(dir.Join("outside")), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
      GTEST_SKIP() << "this system makes neither junctions nor folder links";
    }
  }
  if (!OpensLinksUnfollowed(link)) GTEST_SKIP() << "this system follows links it is told not to follow";
  AtomicFileWriter writer;
  const std::vector<std::u16string> parts = {u"link", u"a.pak"};
  EXPECT_FALSE(writer.CheckBelow(dir.Join("base"), parts));
  EXPECT_EQ(writer.Obstacle(), WriteObstacle::kLink);
  EXPECT_FALSE(writer.BeginBelow(dir.Join("base"), parts));
  EXPECT_EQ(writer.Obstacle(), WriteObstacle::kLink);
  EXPECT_TRUE(fs::is_empty(dir.Path() / "outside"));
}

}  // namespace
}  // namespace orvex::platform
