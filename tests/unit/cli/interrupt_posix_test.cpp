// The real `orvex` program interrupted while it copies a large file: the
// interrupt is a cancel, so the target stays as it was, no temporary file is
// left behind (neither the copy's nor the report's) and the exit status is 130.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/spawn_posix.h"
#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
  return names;
}

// A temporary file of the atomic writer (".orvex=N-M") in `folder`.
bool HasTemporary(const fs::path& folder) {
  for (const std::string& present : Names(folder)) {
    if (present.starts_with(".orvex=")) return true;
  }
  return false;
}

pid_t Start(const std::vector<std::string>& args, const fs::path& logs) {
  return test::StartProgram(ORVEX_CLI_PATH, args, logs);
}

TEST(Interrupt, ASignalDuringARepairCopyCancelsIt) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir dir;
    dir.Write("game/big.bin", "old");
    // The listed digest matches no copy: the copy runs to its end unless stopped.
    const std::string list = text::Utf16ToUtf8(dir.Write("game/list.txt", "big.bin=" + std::string(64, '0') + "\r\n"));
    dir.Write("source/big.bin", "");
    ASSERT_EQ(::truncate((dir.Path() / "source" / "big.bin").c_str(), 4LL << 30), 0) << "4 GiB, sparse";
    dir.MakeFolder("logs");
    const pid_t pid = Start({"repair", list, "--from", text::Utf16ToUtf8(dir.Join("source")), "--json",
                             text::Utf16ToUtf8(dir.Join("report.json"))},
                            dir.Path() / "logs");
    ASSERT_GT(pid, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!HasTemporary(dir.Path() / "game") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool copying = HasTemporary(dir.Path() / "game");
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(copying) << "the copy's temporary file never appeared";

    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by itself";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(dir.Read("game/big.bin"), "old");
    EXPECT_EQ(Names(dir.Path() / "game"), (std::set<std::string> {"big.bin", "list.txt"}));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string> {"game", "logs", "source"})) << "no report, no temporary";
    EXPECT_NE(dir.Read("logs/err.txt").find("orvex repair: interrupted"), std::string::npos)
        << dir.Read("logs/err.txt");
  }
}

// Any temporary file below `root`, and the biggest one's size.
std::uintmax_t BiggestTemporary(const fs::path& root, bool& any) {
  std::uintmax_t biggest = 0;
  any = false;
  std::error_code error;
  for (fs::recursive_directory_iterator item(root, error), end; !error && item != end; item.increment(error)) {
    if (!item->path().filename().string().starts_with(".orvex=")) continue;
    any = true;
    biggest = std::max(biggest, item->file_size(error));
  }
  return biggest;
}

// Interrupted in the middle of a batch: the copies made before the one
// under way are given up too. No target changes, no temporary file and no
// folder made for the batch stays.
TEST(Interrupt, ASignalMidBatchGivesUpTheWholeBatch) {
  test::TempDir dir;
  std::string list;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "new/part" + std::to_string(i) + ".dat";
    const std::string content = "part " + std::to_string(i);
    dir.Write("source/" + name, content);
    const std::u16string digest = verify::ExpectedDigest(std::vector<std::uint8_t>(content.begin(), content.end()));
    list += "new\\part" + std::to_string(i) + ".dat=" + text::Utf16ToUtf8(digest) + "\r\n";
  }
  dir.Write("game/kept.dat", "old");
  list += "kept.dat=" + std::string(64, '0') + "\r\n";
  const std::string listPath = text::Utf16ToUtf8(dir.Write("game/list.txt", list));
  // The small copies match; the big one's digest matches nothing, so it is
  // copied to its end unless stopped, and the interrupt comes while it is.
  dir.Write("source/kept.dat", "");
  ASSERT_EQ(::truncate((dir.Path() / "source" / "kept.dat").c_str(), 4LL << 30), 0) << "4 GiB, sparse";
  dir.MakeFolder("logs");
  const pid_t pid = Start({"repair", listPath, "--from", text::Utf16ToUtf8(dir.Join("source")), "--jobs", "1"},
                          dir.Path() / "logs");
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool any = false;
  while (BiggestTemporary(dir.Path() / "game", any) < (8u << 20) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool copyingTheBigOne = BiggestTemporary(dir.Path() / "game", any) >= (8u << 20);
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(copyingTheBigOne) << "the big copy was never seen under way";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(Names(dir.Path() / "game"), (std::set<std::string> {"kept.dat", "list.txt"})) << "no folder, no temporary";
  EXPECT_EQ(dir.Read("game/kept.dat"), "old");
}

}  // namespace
}  // namespace orvex::cli
