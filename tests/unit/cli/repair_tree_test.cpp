// `orvex repair` of a whole tree of many files, more than one batch of them:
// every file put back byte for byte, from a folder and from a compressed
// pack, on one thread and on several, with the report's lines in list order
// whatever the batches and the threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "pack/pack_writer.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::RunCli;

using orvex::test::Utf8;

// Every file below `root` with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    files[item.path().lexically_relative(root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

class RepairTreeTest : public testing::Test {
 protected:
  // 360 small files (one empty) in three levels of folders and two larger
  // ones; the game folder has the list, one broken file and one intact.
  void SetUp() override {
    std::size_t n = 0;
    for (const char* top : {"maps", "sounds", "images"}) {
      for (int sub = 0; sub < 6; ++sub) {
        for (int file = 0; file < 20; ++file, ++n) {
          const std::string path = std::string(top) + "/set" + std::to_string(sub) + "/deep/f" + std::to_string(file);
          Add(path + ".dat", orvex::test::PatternBytes(n * 37 % 5000, static_cast<std::uint8_t>(n)));
        }
      }
    }
    Add("big/one.bin", orvex::test::PatternBytes((3 << 19) + 1, 7));
    Add("big/two.bin", orvex::test::PatternBytes(5 << 19, 9));
    std::string list;
    for (const auto& [path, content] : source) {
      std::string listed = path;
      for (char& c : listed) c = c == '/' ? '\\' : c;
      list += listed + "=" + Utf8(verify::ExpectedDigest(content)) + "\r\n";
      order.push_back(listed);
    }
    listPath = Utf8(dir.Write("game/list.txt", list));
    dir.Write("game/maps/set0/deep/f3.dat", "broken");
    intact = "sounds/set2/deep/f5.dat";
    dir.Write("game/" + intact, source.at(intact));
  }

  void Add(const std::string& path, const std::vector<std::uint8_t>& content) {
    source[path] = content;
    dir.Write("source/" + path, content);
  }

  std::string MakeCompressedPack() {
    pack::PackWriter writer({.version = 3});
    for (const auto& [path, content] : source) {
      writer.Add({.name = text::Utf8ToUtf16(path), .content = content, .compress = true});
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
    return Utf8(dir.Write("tree.qpk", bytes));
  }

  // The report lists every file but the intact one, in list order.
  std::string ExpectedReport() const {
    std::string out;
    for (const std::string& listed : order) {
      if (listed != "sounds\\set2\\deep\\f5.dat") out += "[REPAIRED]  " + listed + "\n";
    }
    const std::string total = std::to_string(order.size());
    return out + "\n[Repair] " + std::to_string(order.size() - 1) + " repaired, 0 not repaired\n" +
           "[Result] OK: " + total + "  /  Broken: 0  /  Not Found: 0  /  Total: " + total + "\n";
  }

  void ExpectTreeRestored(const std::string& what) {
    std::map<std::string, std::string> expected;
    for (const auto& [path, content] : source) expected[path] = std::string(content.begin(), content.end());
    std::map<std::string, std::string> restored = Files(dir.Path() / "game");
    restored.erase("list.txt");
    EXPECT_EQ(restored.size(), expected.size()) << what;
    EXPECT_TRUE(restored == expected) << what << ": a file differs, or a temporary file is left";
  }

  orvex::test::TempDir dir;
  std::map<std::string, std::vector<std::uint8_t>> source;  // sorted: the list's order
  std::vector<std::string> order;
  std::string listPath;
  std::string intact;
};

TEST_F(RepairTreeTest, EveryFileBackByteForByte) {
  struct Row {
    const char* what;
    bool pack;
    const char* jobs;
  };
  const Row rows[] = {{"folder, one thread", false, "1"},
                      {"folder, three threads", false, "3"},
                      {"compressed pack, one thread", true, "1"},
                      {"compressed pack, three threads", true, "3"}};
  const std::string folderSource = Utf8(dir.Join("source"));
  const std::string packSource = MakeCompressedPack();
  for (const Row& row : rows) {
    for (const auto& item : fs::directory_iterator(dir.Path() / "game")) {
      if (item.path().filename() != "list.txt") fs::remove_all(item.path());
    }
    dir.Write("game/maps/set0/deep/f3.dat", "broken");
    dir.Write("game/" + intact, source.at(intact));
    const CliRun run =
        RunCli({"repair", listPath, "--from", row.pack ? packSource : folderSource, "--jobs", row.jobs});
    EXPECT_EQ(run.code, 0) << row.what << "\n" << run.err;
    EXPECT_EQ(run.out, ExpectedReport()) << row.what;
    ExpectTreeRestored(row.what);
  }
}

// Files the source lacks or has wrong, among many that it has, keep their
// places in the report; nothing of theirs is left behind.
TEST_F(RepairTreeTest, FailuresAmongManyKeepTheirPlaceInTheReport) {
  fs::remove(dir.Path() / "source" / "images" / "set5" / "deep" / "f19.dat");
  dir.Write("source/maps/set1/deep/f0.dat", "a wrong copy");
  const CliRun run = RunCli({"repair", listPath, "--from", Utf8(dir.Join("source")), "--jobs", "2"});
  EXPECT_EQ(run.code, 1) << run.err;
  std::string expected;
  for (const std::string& listed : order) {
    if (listed == "sounds\\set2\\deep\\f5.dat") continue;
    if (listed == "images\\set5\\deep\\f19.dat") expected += "[NOT REPAIRED] " + listed + "\n  no source file\n";
    else if (listed == "maps\\set1\\deep\\f0.dat") {
      expected += "[NOT REPAIRED] " + listed + "\n  the source differs from the list\n";
    } else {
      expected += "[REPAIRED]  " + listed + "\n";
    }
  }
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_FALSE(fs::exists(dir.Path() / "game" / "maps" / "set1" / "deep" / "f0.dat"));
  EXPECT_FALSE(fs::exists(dir.Path() / "game" / "images" / "set5" / "deep" / "f19.dat"));
  EXPECT_EQ(Files(dir.Path() / "game").size(), order.size() + 1 - 2) << "the list, and every file but two";
}

}  // namespace
}  // namespace orvex::cli
