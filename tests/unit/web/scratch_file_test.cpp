// The scratch area downloads are written to: positional writes from several
// threads, holes that read as zeros, and a removal that stays inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/scratch_file.h"
#include "support/temp_dir.h"

namespace orvex::platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps Windows from translating line endings. A file that cannot be opened gives an
// empty vector, which the caller's size check catches.
std::vector<std::uint8_t> ReadScratchBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A link at `link` to `target`; false where this system or user cannot make one.
bool MakeScratchTestLink(const fs::path& target, const fs::path& link, bool folder) {
#ifdef _WIN32
  // Windows keeps file links and folder links apart, so the kind has to be given. The second flag
  // lets an account without the link privilege succeed where developer mode is on.
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) != 0;
#else
  (void)folder;
  return symlink(target.c_str(), link.c_str()) == 0;
#endif
}

TEST(ScratchFileTest, ThreadsWriteAtTheirOffsetsAndTheRestIsZero) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.Create(u"orvex-scratch-test-"));
  const fs::path path = fs::path(folder.Path()) / "part.bin";
  // 3 MiB makes 48 blocks of 64 KiB, and the pattern covers the first 32 of them.
  constexpr std::size_t kSize = 3 << 20;
  constexpr std::size_t kBlock = 64 * 1024;
  ScratchFile file;
  ASSERT_TRUE(file.Create(path.u16string(), kSize));
  // A second object tries the same path while the first still has the file open, and must be
  // refused.
  EXPECT_FALSE(ScratchFile().Create(path.u16string(), kSize)) << "a file that exists is never taken over";

  // Two threads, interleaved blocks of the first two mebibytes, one block in
  // four left out; the third mebibyte is never written.
  const std::vector<std::uint8_t> pattern = test::PatternBytes(2 << 20, 3);
  const auto writeEvery = [&](std::size_t firstBlock) {
    for (std::size_t block = firstBlock; block * kBlock < pattern.size(); block += 2) {
      // Only the odd thread ever skips, as blocks 3, 7, 11 and so on are odd. It writes 8 of its
      // 16 blocks, while the even thread writes all 16.
      if (block % 4 == 3) continue;
      const std::span<const std::uint8_t> bytes(pattern.data() + block * kBlock, kBlock);
      EXPECT_TRUE(file.WriteAt(block * kBlock, bytes)) << "block " << block;
    }
  };
  std::thread even(writeEvery, 0);
  std::thread odd(writeEvery, 1);
  // Both threads use the file and the pattern by reference, so they have to finish before the file
  // is closed.
  even.join();
  odd.join();
  file.Close();

  const std::vector<std::uint8_t> read = ReadScratchBytes(path);
  // Block 30 is the last one written, so the full size must come from Create and not from the
  // writes.
  ASSERT_EQ(read.size(), kSize);
  for (std::size_t block = 0; block * kBlock < kSize; ++block) {
    // Block 7 fails the second condition and block 40, at 2.5 MiB, the first, so both must read as
    // zeros.
    const bool written = block * kBlock < pattern.size() && block % 4 != 3;
    const auto begin = read.begin() + static_cast<std::ptrdiff_t>(block * kBlock);
    const std::vector<std::uint8_t> got(begin, begin + kBlock);
    const std::vector<std::uint8_t> expected =
        written ? std::vector<std::uint8_t>(pattern.begin() + static_cast<std::ptrdiff_t>(block * kBlock),
                                            pattern.begin() + static_cast<std::ptrdiff_t>((block + 1) * kBlock))
                : std::vector<std::uint8_t>(kBlock, 0);
    EXPECT_TRUE(got == expected) << "block " << block << (written ? " (written)" : " (never written)");
  }
}

// Links inside the scratch folder point to a file and a folder outside it. Removal has to delete
// the links themselves without following them, or the outside files would be lost.
TEST(ScratchFileTest, FolderRemovalTakesTheTreeAndStaysInside) {
  test::TempDir outside;
  outside.Write("keep.txt", "outside file");
  outside.Write("kept-folder/inner.txt", "outside folder's file");

  ScratchFolder folder;
  ASSERT_TRUE(folder.Create(u"orvex-scratch-test-"));
  // Copied now because Remove empties the folder's own path, and the checks afterwards still need
  // it.
  const fs::path root(folder.Path());
  ASSERT_TRUE(fs::is_directory(root));
  EXPECT_EQ(root.filename().u16string().rfind(u"orvex-scratch-test-", 0), 0u);
  // Something must follow the prefix, as the bare prefix would give each scratch folder the same
  // name.
  EXPECT_NE(root.filename().u16string(), u"orvex-scratch-test-");
  fs::create_directories(root / "a" / "b");
  std::ofstream(root / "a" / "b" / "deep.bin") << "deep";
  std::ofstream(root / "top.bin") << "top";
  struct Link {
    const char* name;
    fs::path target;
    bool folder;
  };
  const Link links[] = {
      {"file-link", outside.Path() / "keep.txt", false},
      {"folder-link", outside.Path() / "kept-folder", true},
  };
  int made = 0;
  // A link that cannot be made is only left uncounted, so the rest of the tree is still tested.
  for (const Link& link : links) made += MakeScratchTestLink(link.target, root / "a" / link.name, link.folder) ? 1 : 0;

  folder.Remove();
  EXPECT_TRUE(folder.Path().empty());
  std::string left;
  std::error_code error;
  if (fs::exists(root)) {
    // The error-code forms keep a half-removed tree from throwing, so the check below can still
    // list what was left.
    for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
      left += " " + it->path().lexically_relative(root).string();
    }
  }
  EXPECT_FALSE(fs::exists(root)) << "left:" << left;
  EXPECT_EQ(outside.Read("keep.txt"), "outside file");
  EXPECT_EQ(outside.Read("kept-folder/inner.txt"), "outside folder's file");
  // Skipping comes last, so every check above has already run with whatever links could be made.
  if (made != static_cast<int>(std::size(links))) GTEST_SKIP() << "this system made " << made << " of the links";
}

// Whether a file's name goes at once when it is deleted while still open:
// Windows 10 on NTFS, and POSIX systems. Wine 8 leaves it until the file
// closes (its ntdll refuses FileDispositionInfoEx), so the folder holding
// it stays too.
bool DeletesOpenFilesAtOnce(const test::TempDir& dir) {
#ifdef _WIN32
  // Tries the deletion on a real file in the given folder, since the answer depends on the file
  // system and not only on the platform.
  const std::u16string path = dir.Write("probe.bin", "x");
  // Deleting through a handle needs DELETE access. A failed open counts as a no, which makes the
  // caller skip its test.
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO_EX now {};
  // With POSIX semantics the name disappears at once although the handle is still open. An
  // ordinary deletion would only mark the file until its last handle closes.
  now.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  const bool deleted =
      SetFileInformationByHandle(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(21), &now, sizeof now) != 0;
  CloseHandle(file);
  return deleted;
#else
  (void)dir;
  return true;
#endif
}

TEST(ScratchFileTest, FolderRemovalTakesAFileStillOpen) {
  const test::TempDir probe;
  if (!DeletesOpenFilesAtOnce(probe)) GTEST_SKIP() << "this system deletes an open file only once it closes";
  ScratchFolder folder;
  ASSERT_TRUE(folder.Create(u"orvex-scratch-test-"));
  const fs::path root(folder.Path());
  fs::create_directories(root / "a");
  // Declared after the folder and never closed here, so the file is still open when Remove runs.
  ScratchFile open;
  ASSERT_TRUE(open.Create((root / "a" / "open.bin").u16string(), 10));
  // Fills bytes 2 to 4 of the 10, so the open file has been written to and not merely created.
  ASSERT_TRUE(open.WriteAt(2, std::vector<std::uint8_t>(3, 1)));
  folder.Remove();
  EXPECT_FALSE(fs::exists(root));
}

}  // namespace
}  // namespace orvex::platform
