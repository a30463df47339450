// `qpk` run in-process: create/list/cat/extract/check round trips, passwords,
// damaged and foreign files, missing entries, and the names refused on
// extraction and on creation (outside the folder, Windows devices).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli/qpk_cli.h"
#include "pack/pack_writer.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"
#include "text/device_names.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using pack::test::Bytes;

// Runs the qpk command inside the test process through RunQpkCli and checks its exit code, output
// and error text. The Qpk helper passes the arguments, an optional QPK_PASSWORD and a queue of
// terminal answers, and collects both streams. Most tests start from a small folder tree in a
// temporary directory, make a pack from it or write one by other means, and then read it with
// list, cat, extract or check. The tests expect 0 for success, 1 for an operation that failed and
// 2 for a wrong command line.
struct QpkRun {
  // Starts at a value that no test expects, so it cannot be taken for a result.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs qpk with a given QPK_PASSWORD (none when empty) and terminal answers.
QpkRun Qpk(const std::vector<std::string>& args, const std::string& envPassword = "",
           std::vector<std::string> terminal = {}) {
  QpkRun run;
  CliIo io;
  io.writeOut = [&](std::string_view s) { run.out += s; };
  io.writeErr = [&](std::string_view s) { run.err += s; };
  QpkEnvironment env;
  env.getEnv = [&](std::u16string_view name, std::u16string& value) {
    // An empty envPassword means that the variable is not set, so a test cannot pass an empty
    // password this way.
    if (name != u"QPK_PASSWORD" || envPassword.empty()) return false;
    value = text::Utf8ToUtf16(envPassword);
    return true;
  };
  // Captured by reference, like the answers, so both must live until RunQpkCli returns.
  std::size_t asked = 0;
  env.readHidden = [&](std::string_view, std::u16string& line) {
    // Once the answers run out, a prompt fails instead of waiting. With the default empty list the
    // first prompt already fails, which lets a test see what happens when no password can be had.
    if (asked >= terminal.size()) return false;
    line = text::Utf8ToUtf16(terminal[asked++]);
    return true;
  };
  // The list holds no program name: its first element is the command itself.
  std::vector<std::u16string> wide;
  for (const auto& a : args) wide.push_back(text::Utf8ToUtf16(a));
  run.code = RunQpkCli(wide, io, env);
  return run;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps "\r\n" as stored on Windows. A missing file also reads as an empty string,
  // so an empty result does not prove that the file exists.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string U8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

class QpkTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("root/Orvex_config_u.txt", "[Config]\r\n");
    dir.Write("root/lang/Orvex_gui_u.txt", std::string(3000, 'g'));
    dir.Write("root/lang/\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");
    dir.Write("root/empty.bin", "");
    dir.Write("root/secret.txt", "unlisted");
    big = orvex::test::PatternBytes(100000, 2);
    dir.Write("root/data/big.bin", big);
    // Lies beside root, not in it, so packing root does not take it in. The password is the first
    // line without its line end.
    dir.Write("pw.txt", "Correct Horse\r\nsecond line ignored\n");
  }
  std::string P(const std::string& relative) const { return U8(dir.Join(relative)); }

  orvex::test::TempDir dir;
  Bytes big;
};

TEST_F(QpkTest, EncryptedVersion3RoundTrip) {
  const std::string pack = P("out/game.qpk");
  fs::create_directories(dir.Path() / "out");
  const std::string compress = "--compress=5";
  // SECRET.TXT must match the file secret.txt, so --unlisted ignores letter case.
  const QpkRun created = Qpk({"create", pack, "--encrypt", "--encrypt-index", "--file-mac", "--encrypt-counts",
                              "--keystream", compress, "--unlisted", "SECRET.TXT", "--password-file",
                              P("pw.txt"), P("root")});
  ASSERT_EQ(created.code, 0) << created.err;
  EXPECT_EQ(created.err, "");

  const QpkRun list = Qpk({"list", pack}, "Correct Horse");
  ASSERT_EQ(list.code, 0) << list.err;
  // Entries from subfolders are listed with backslashes, whatever separator the file system uses.
  for (const char* name : {"Orvex_config_u.txt", "lang\\Orvex_gui_u.txt", "lang\\\xE6\x97\xA5\xE6\x9C\xAC.txt",
                           "empty.bin", "data\\big.bin"}) {
    // The two spaces before the name and the line end after it make the match cover the whole
    // name, not part of a longer one.
    EXPECT_NE(list.out.find(std::string("  ") + name + "\n"), std::string::npos) << name << "\n" << list.out;
  }
  EXPECT_EQ(list.out.find("secret.txt"), std::string::npos);
  // The tree has six files; secret.txt is unlisted, which leaves five.
  EXPECT_NE(list.out.find("5 entries, 1 unlisted"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("encrypted, index encrypted, file MAC, counts encrypted, keystream"), std::string::npos);

  // The entry is listed as data\big.bin: a lookup ignores letter case and takes either slash.
  const QpkRun cat = Qpk({"cat", pack, "DATA/BIG.BIN", "--password-file", P("pw.txt")});
  ASSERT_EQ(cat.code, 0) << cat.err;
  EXPECT_EQ(cat.out, std::string(big.begin(), big.end()));

  const QpkRun extract = Qpk({"extract", pack, P("x"), "--password-file", P("pw.txt")});
  ASSERT_EQ(extract.code, 0) << extract.err;
  EXPECT_EQ(ReadText(dir.Path() / "x/Orvex_config_u.txt"), "[Config]\r\n");
  EXPECT_EQ(ReadText(dir.Path() / "x/lang/Orvex_gui_u.txt"), std::string(3000, 'g'));
  // The u8 literal makes fs::path read the name as UTF-8. A plain narrow string is read in the
  // native narrow encoding, which on Windows need not be UTF-8.
  EXPECT_EQ(ReadText(dir.Path() / fs::path(u8"x/lang/\u65E5\u672C.txt")), "nihon");
  EXPECT_EQ(ReadText(dir.Path() / "x/data/big.bin"), std::string(big.begin(), big.end()));
  // Checked by existence, because ReadText gives an empty string for a missing file as well.
  EXPECT_TRUE(fs::exists(dir.Path() / "x/empty.bin"));
  EXPECT_FALSE(fs::exists(dir.Path() / "x/secret.txt")) << "no path reaches an Unlisted entry";

  // The password now comes from the terminal, after the environment for list and the password file
  // for cat and extract, so all three sources are used on one pack. Opening asks once, while
  // create asks twice.
  const QpkRun check = Qpk({"check", pack}, "", {"Correct Horse"});
  EXPECT_EQ(check.code, 0) << check.err;
  EXPECT_NE(check.out.find("5 entries checked, 0 damaged"), std::string::npos) << check.out;

  // Only the letter case differs, and that is enough for the password to be wrong.
  const QpkRun wrong = Qpk({"check", pack}, "correct horse");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("wrong password"), std::string::npos) << wrong.err;

  // No variable, no password file and no terminal answer: the command must fail and mention the
  // password.
  const QpkRun none = Qpk({"list", pack});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("password"), std::string::npos) << none.err;
}

TEST_F(QpkTest, PlainPacksFromFilesOfEveryVersion) {
  for (const std::string version : {"1", "2", "3"}) {
    const std::string pack = P("v" + version + ".qpk");
    const QpkRun created =
        Qpk({"create", pack, "--version", version, P("root/secret.txt"), P("root/data/big.bin")});
    ASSERT_EQ(created.code, 0) << created.err;
    const QpkRun cat = Qpk({"cat", pack, "secret.txt"});
    EXPECT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, "unlisted");
    // The same file packed by way of its folder would be data\big.bin, as in the test above; here
    // it is big.bin.
    const QpkRun missing = Qpk({"cat", pack, "data\\big.bin"});
    EXPECT_EQ(missing.code, 1) << "a FILE argument is stored under its own name";
    EXPECT_NE(missing.err.find("no entry 'data\\big.bin'"), std::string::npos) << missing.err;
    EXPECT_EQ(Qpk({"check", pack}).code, 0);
  }
}

TEST_F(QpkTest, EncryptedVersion1WithTerminalPasswordConfirmed) {
  const std::string pack = P("v1.qpk");
  // Create asks for the password twice and compares the answers exactly, so "pw" and "pW" do not
  // match.
  EXPECT_EQ(Qpk({"create", pack, "--version", "1", "--encrypt", P("root")}, "", {"pw", "pW"}).code, 1)
      << "the repeated password differs";
  EXPECT_FALSE(fs::exists(dir.Path() / "v1.qpk"));
  // Also covers the --version=1 spelling, where the call above gives the value as a separate
  // argument.
  ASSERT_EQ(Qpk({"create", pack, "--version=1", "--encrypt", P("root")}, "", {"pw", "pw"}).code, 0);
  EXPECT_EQ(Qpk({"check", pack}, "pw").code, 0);
  EXPECT_EQ(Qpk({"check", pack}, "PW").code, 1);
}

TEST_F(QpkTest, CreateReplacesTheOutputWhole) {
  const std::string pack = P("root/self.qpk");
  // The output path already exists and lies inside the folder being packed. Its old contents are
  // not a pack, so the list call below succeeds only if they were replaced.
  dir.Write("root/self.qpk", "old contents");
  ASSERT_EQ(Qpk({"create", pack, P("root")}).code, 0);
  const QpkRun list = Qpk({"list", pack});
  ASSERT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out.find("self.qpk"), std::string::npos) << "the output is never packed into itself";
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir.Path() / "root")) names.push_back(item.path().filename().string());
  // The iterator does not descend, so the six names are Orvex_config_u.txt, empty.bin, secret.txt,
  // lang, data and self.qpk.
  EXPECT_EQ(names.size(), 6u) << "no temporary file is left behind";
}

TEST_F(QpkTest, DamagedForeignAndMissing) {
  const std::string pack = P("p.qpk");
  ASSERT_EQ(Qpk({"create", pack, "--version", "2", P("root")}).code, 0);
  std::string bytes = ReadText(dir.Path() / "p.qpk");
  // One flipped bit leaves the file's size and its index alone, so the pack still opens and the
  // damage shows only when this entry's content is checked.
  bytes[bytes.size() - 3] ^= 0x20;  // inside the last entry's data, "secret.txt"
  dir.Write("damaged.qpk", bytes);
  const QpkRun check = Qpk({"check", P("damaged.qpk")});
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.out.find("DAMAGED  secret.txt"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("ok       Orvex_config_u.txt"), std::string::npos) << check.out;
  const QpkRun cat = Qpk({"cat", P("damaged.qpk"), "secret.txt"});
  EXPECT_EQ(cat.code, 1);
  EXPECT_NE(cat.err.find("damaged"), std::string::npos) << cat.err;

  dir.Write("foreign.qpk", "GIF89a and then some bytes that make it long enough for any header...");
  const QpkRun foreign = Qpk({"list", P("foreign.qpk")});
  EXPECT_EQ(foreign.code, 1);
  EXPECT_NE(foreign.err.find("is not a pack archive"), std::string::npos) << foreign.err;

  // Two cut lengths must give two different reports: 40 bytes count as truncated, 120 as damaged.
  // The bit flipped above lies far beyond both cuts and plays no part.
  dir.Write("short.qpk", bytes.substr(0, 40));
  EXPECT_NE(Qpk({"list", P("short.qpk")}).err.find("truncated"), std::string::npos);
  dir.Write("cut.qpk", bytes.substr(0, 120));
  EXPECT_NE(Qpk({"list", P("cut.qpk")}).err.find("damaged"), std::string::npos);

  const QpkRun absent = Qpk({"list", P("absent.qpk")});
  EXPECT_EQ(absent.code, 1);
  EXPECT_NE(absent.err.find("cannot open"), std::string::npos);
}

// Names refused on extraction: those that leave the folder, and those with a
// Windows device name as any part (in every build); the near misses of the
// device names are ordinary files.
TEST(QpkSafeNamesTest, Table) {
  struct Case {
    std::u16string name;
    bool safe;
    // Tells why a name is refused. It stays false for names that leave the folder, so those rows
    // also show that the device check does not claim them.
    bool device = false;
  };
  // A ".." part is refused even where the path would stay inside, as in a/../b, while "..a" and
  // "a.." are ordinary names. For device names, what follows the first dot and any spaces before
  // it do not count, so "prn .txt" is PRN. Superscript one to three count as port digits,
  // superscript four does not. The name with a NUL in it is given its length of 3, since otherwise
  // the string would end after "a".
  const Case cases[] = {
      {u"a.txt", true},          {u"dir\\sub/a.txt", true},  {u"..a", true},          {u"a..", true},
      {u".hidden", true},        {u"", false},               {u"..", false},          {u"..\\a", false},
      {u"a\\..\\..\\b", false},  {u"a/../b", false},         {u"\\abs", false},       {u"/abs", false},
      {u"C:\\x", false},         {u"C:x", false},            {u"a:b", false},         {u"\\\\srv\\share", false},
      {u"a\\\\b", false},        {u"a\\", false},            {u".\\a", false},        {u"... \\a", false},
      {u"a\u0001b", false},      {std::u16string(u"a\0b", 3), false},
      {u"CON", false, true},           {u"con", false, true},           {u"cOn", false, true},
      {u"PRN", false, true},           {u"Aux", false, true},           {u"NUL", false, true},
      {u"COM1", false, true},          {u"com9", false, true},          {u"LPT1", false, true},
      {u"Lpt9", false, true},          {u"aux.txt", false, true},       {u"con.tar.gz", false, true},
      {u"CON.", false, true},          {u"nul ", false, true},          {u"NUL. .", false, true},
      {u"prn .txt", false, true},      {u"a\\con\\b.txt", false, true}, {u"a/AUX/b", false, true},
      {u"dir\\com1.log", false, true}, {u"x/lpt5", false, true},        {u"COM\u00B9", false, true},
      {u"lpt\u00B2.txt", false, true}, {u"Com\u00B3", false, true},
      {u"CONSOLE", true},        {u"COM10", true},           {u"LPT0", true},         {u"COM0", true},
      {u"auxiliary.txt", true},  {u"xcon", true},            {u"acon.txt", true},     {u"con_x", true},
      {u"com", true},            {u"lpt.txt", true},         {u"nul1", true},         {u".con", true},
      {u"COM\u2074", true},      {u"a\\console\\b", true},   {u"connect\\aux1.txt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeEntryPath(c.name), c.safe) << U8(c.name);
    EXPECT_EQ(text::NamesWindowsDevice(c.name), c.device) << U8(c.name);
  }
}

TEST_F(QpkTest, ExtractRefusesNamesOutsideTheFolder) {
  using pack::test::RawEntry;
  const std::u16string evil[] = {u"..\\evil1.txt", u"C:\\evil2.txt", u"\\evil3.txt", u"/evil4.txt",
                                 u"sub\\..\\..\\evil5.txt", u"a:evil6"};
  // The pack is laid out from raw entries, so the names reach extract exactly as written here,
  // without passing through qpk create.
  pack::test::RawPack raw {.version = 3};
  for (const auto& name : evil) raw.entries.push_back({.name = name, .stored = pack::test::Ascii("bad")});
  // A good entry after the bad ones shows that a refusal does not stop the extraction, although
  // the exit code is still 1.
  raw.entries.push_back({.name = u"sub\\fine.txt", .stored = pack::test::Ascii("fine")});
  dir.Write("names.qpk", pack::test::BuildPlainPack(raw));
  // The target is two levels deep, so a name that climbs one level, such as ..\evil1.txt, would
  // land in x, still within the tree searched below.
  const QpkRun run = Qpk({"extract", P("names.qpk"), P("x/y")});
  EXPECT_EQ(run.code, 1);
  for (const auto& name : evil) {
    EXPECT_NE(run.err.find("refusing the entry '" + U8(name) + "'"), std::string::npos) << U8(name) << run.err;
  }
  EXPECT_EQ(ReadText(dir.Path() / "x/y/sub/fine.txt"), "fine");
  for (const auto& item : fs::recursive_directory_iterator(dir.Path())) {
    EXPECT_EQ(item.path().filename().string().find("evil"), std::string::npos) << item.path();
  }
}

TEST_F(QpkTest, ExtractWritesNothingForWindowsDeviceNames) {
  // qpk create refuses such names, so the pack comes from the writer itself.
  const std::u16string devices[] = {u"CON", u"aux.txt", u"sub\\Nul .log", u"a\\com1\\b.txt", u"LPT\u00B3"};
  pack::PackWriter writer({.version = 3});
  for (const auto& name : devices) writer.Add({.name = name, .content = pack::test::Ascii("device")});
  // Near misses of device names, which must be extracted.
  for (const auto* name : {u"CONSOLE", u"com10.txt", u"sub\\auxiliary.txt"}) {
    writer.Add({.name = name, .content = pack::test::Ascii("file")});
  }
  Bytes bytes;
  ASSERT_TRUE(writer.Build(bytes)) << writer.Error();
  dir.Write("devices.qpk", bytes);

  const QpkRun run = Qpk({"extract", P("devices.qpk"), P("x")});
  EXPECT_EQ(run.code, 1);
  for (const auto& name : devices) {
    EXPECT_NE(run.err.find("refusing the entry '" + U8(name) + "': its name has a Windows device name in it"),
              std::string::npos)
        << U8(name) << run.err;
  }
  // Five device names and three ordinary ones make eight entries.
  EXPECT_NE(run.out.find("Extracted 3 of 8 entries"), std::string::npos) << run.out;
  std::set<std::string> written;
  for (const auto& item : fs::recursive_directory_iterator(dir.Path() / "x")) {
    // Folders are left out, and generic_string gives forward slashes on every platform, so one
    // expected set serves all. Comparing whole sets also catches a file that should not be there.
    if (item.is_regular_file()) written.insert(item.path().lexically_relative(dir.Path() / "x").generic_string());
  }
  EXPECT_EQ(written, (std::set<std::string> {"CONSOLE", "com10.txt", "sub/auxiliary.txt"}));
  const QpkRun help = Qpk({"extract", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Windows device name as any part (CON, PRN, AUX,"), std::string::npos) << help.out;
}

// A path that the file system takes as it is: Windows makes and removes files
// with device names only through "\\?\" paths.
fs::path Verbatim(const fs::path& path) {
  // Outside a template the branch not taken is still compiled, so this code must also be valid
  // where paths are narrow. The separators are converted first because Windows does not turn "/"
  // into "\" in paths with this prefix.
  if constexpr (fs::path::preferred_separator == L'\\') {
    return fs::path(L"\\\\?\\" + fs::path(path).make_preferred().wstring());
  }
  return path;
}

TEST_F(QpkTest, CreateRefusesWindowsDeviceNamesAndWritesNothing) {
  struct Case {
    std::string file;   // below root/
    std::string entry;  // the name it would be stored under
  };
  // The device name is once a file with an extension, once a folder in the middle of the path, and
  // once a bare file name.
  const Case cases[] = {{"aux.txt", "aux.txt"}, {"lang/Con/x.txt", "lang\\Con\\x.txt"}, {"COM1", "COM1"}};
  for (const Case& c : cases) {
    const fs::path file = dir.Path() / "root" / fs::path(c.file);
    fs::create_directories(Verbatim(file.parent_path()));
    // The stream is a temporary, so the file is written and closed before the command runs.
    std::ofstream(Verbatim(file), std::ios::binary) << "device";
    const QpkRun run = Qpk({"create", P("out.qpk"), P("root")});
    EXPECT_EQ(run.code, 1) << c.file;
    EXPECT_NE(run.err.find("its entry name '" + c.entry + "' has a Windows device name in it"), std::string::npos)
        << c.file << run.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "out.qpk")) << c.file;
    // Cleared away so that the next case is not refused because of this one. The file goes first,
    // since fs::remove deletes a folder only when it is empty.
    fs::remove(Verbatim(file));
    // Removes lang/Con but never root itself; lang stays, because the fixture's files are in it.
    if (file.parent_path() != dir.Path() / "root") fs::remove(Verbatim(file.parent_path()));
  }
  // The same tree now packs, so the refusals above were due to the added names alone.
  ASSERT_EQ(Qpk({"create", P("out.qpk"), P("root")}).code, 0) << "the folder without them";
}

#ifndef _WIN32
// A name holding "\\" (possible on Linux) would be two names once the pack is
// read on Windows, or extracted there.
TEST_F(QpkTest, CreateRefusesNamesWithABackslashAndWritesNothing) {
  // The backslash is once in a file's name and once in a folder's.
  for (const std::string file : {"back\\slash.txt", "sub\\dir/x.txt"}) {
    const fs::path path = dir.Path() / "root" / fs::path(file);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "x";
    const QpkRun run = Qpk({"create", P("out.qpk"), P("root")});
    EXPECT_EQ(run.code, 1) << file;
    EXPECT_NE(run.err.find("a name with '\\' would be read as two names on Windows"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "out.qpk")) << file;
    // Here a backslash is an ordinary character, so the first path part is the whole file name in
    // one case and the folder "sub\dir" in the other; remove_all handles both.
    fs::remove_all(dir.Path() / "root" / fs::path(file).begin()->string());
  }
}
#endif

TEST_F(QpkTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // Besides missing or surplus arguments, the rows combine options that do not go together, such
  // as --file-mac without --encrypt, --encrypt-index with version 1, or --unlisted with version 2.
  // Others give a bad value, such as compression level 23, or a value to a switch that takes none.
  const Case cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"create", "x.qpk"}, 2},
      {{"create", "x.qpk", "--version", "4", "root"}, 2},
      {{"create", "x.qpk", "--file-mac", "root"}, 2},
      {{"create", "x.qpk", "--version", "2", "--encrypt", "--keystream", "root"}, 2},
      {{"create", "x.qpk", "--version", "1", "--encrypt", "--encrypt-index", "root"}, 2},
      {{"create", "x.qpk", "--version", "2", "--unlisted", "a", "root"}, 2},
      {{"create", "x.qpk", "--compress=fast", "root"}, 2},
      {{"create", "x.qpk", "--compress=23", "root"}, 2},
      {{"create", "x.qpk", "--encrypt=yes", "root"}, 2},
      {{"list"}, 2},
      {{"list", "a", "b"}, 2},
      {{"list", "a", "--compress"}, 2},
      {{"cat", "a"}, 2},
      {{"extract", "a"}, 2},
      {{"--help"}, 0},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) {
    const QpkRun run = Qpk(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(run.code, c.code) << joined << run.err;
  }
  EXPECT_NE(Qpk({"--help"}).out.find("Usage: qpk"), std::string::npos);
  // Whether a name matches an entry depends on what is in the folder, so this is a failed run with
  // code 1 and not a usage error with code 2.
  const QpkRun unknown = Qpk({"create", P("u.qpk"), "--unlisted", "nothing.txt", "--version", "3", P("root")});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("names no entry"), std::string::npos);
}

}  // namespace
}  // namespace orvex::cli
