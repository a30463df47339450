// The hashed-list parser: line kinds, read-size comments, encodings and the
// file-level failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "verify/hash_list.h"
#include "verify/hash_list_stream.h"

namespace orvex::verify {
namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;
// A read size of -1 is read as a signed number and kept unsigned, which gives this value.
constexpr std::uint64_t kMax = UINT64_MAX;

#ifdef _WIN32
const std::u16string kNotUtf8Name = u"f\uFFFD.bin";  // no file can have such a name
#else
// A byte that is not UTF-8 is kept as the code unit 0xDC00 plus its value, so 0xFF becomes 0xDCFF.
const std::u16string kNotUtf8Name = u"f\xDCFF.bin";  // as the folder listing gives such a name
#endif

// The bytes are a std::string so that they can hold zero bytes. The ok field alone is not the
// expected result: the test also asks for at least one entry.
struct ParseCase {
  const char* name;
  std::string bytes;
  bool ok;
  Entries entries;
  std::uint64_t readSize;
};

// Only the first = splits a line, and only the digest is lower-cased; the path keeps its case and
// blanks. Cases with a zero byte give their length, since a string built from the bare literal
// would end there: "a=1\nb=2\0c=3\nd=4" is 15 bytes, and its middle line is dropped whole, c=3
// included. Some literals are split after a \x escape because a following letter such as a would
// be taken as one more hex digit.
const ParseCase kCases[] = {
    {"one entry", "a.pak=ABCDEF", true, {{u"a.pak", u"abcdef"}}, 0},
    {"slashes become backslashes", "data/sub/x.bin=00", true, {{u"data\\sub\\x.bin", u"00"}}, 0},
    {"a=b=c keeps the rest as digest", "a=b=c", true, {{u"a", u"b=c"}}, 0},
    {"blanks around = are kept", "a.pak = ff ", true, {{u"a.pak ", u" ff "}}, 0},
    {"only non-letters keep case", "p=XYZ-09_" "\xC3\x89", true, {{u"p", u"xyz-09_\u00C9"}}, 0},
    {"empty path and digest", "=", true, {{u"", u""}}, 0},
    {"comments and blanks only", "// hello\n\n//x=y\n", false, {}, 0},
    {"line without = ignored", "no equals here\nf=1", true, {{u"f", u"1"}}, 0},
    {"indented // is an entry", "  //x=y", true, {{u"  \\\\x", u"y"}}, 0},
    {"mixed line ends", "a=1\r\nb=2\rc=3\nd=4", true, {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"d", u"4"}}, 0},
    {"CR CR LF is two breaks", "a=1\r\r\nb=2", true, {{u"a", u"1"}, {u"b", u"2"}}, 0},
    {"byte order mark skipped", "\xEF\xBB\xBF" "a=1", true, {{u"a", u"1"}}, 0},
    {"a zero byte's line is passed over, later lines read", std::string("a=1\nb=2\0c=3\nd=4", 15), true,
     {{u"a", u"1"}, {u"d", u"4"}}, 0},
    {"a zero byte in a read-size comment", std::string("//ReadSize=5\0\na=1", 17), true, {{u"a", u"1"}}, 0},
    {"invalid UTF-8 in a name", "f\xFF" ".bin=1\xFF", true, {{kNotUtf8Name, u"1\uFFFD"}}, 0},
    {"UTF-16LE with mark yields nothing", std::string("\xFF\xFE" "a\0=\0" "1\0", 8), false, {}, 0},
    {"UTF-16LE without mark yields nothing", std::string("a\0=\0" "1\0", 6), false, {}, 0},
    {"duplicates kept", "a=1\na=1", true, {{u"a", u"1"}, {u"a", u"1"}}, 0},
    {"read size in a comment", "// ReadSize=1048576 bytes\na=1", true, {{u"a", u"1"}}, 1048576},
    {"read size after the entries, last wins", "//ReadSize=100\na=1\n//ReadSize=200", true, {{u"a", u"1"}}, 200},
    {"read size with blanks and sign", "//ReadSize=  +42", true, {}, 42},
    {"read size -1 wraps to max", "//ReadSize=-1\na=1", true, {{u"a", u"1"}}, kMax},
    {"read size is case-sensitive", "//readsize=5\na=1", true, {{u"a", u"1"}}, 0},
    {"read size without digits keeps the value", "//ReadSize=7\n//ReadSize=abc\na=1", true, {{u"a", u"1"}}, 7},
    {"read size out of range keeps the value", "//ReadSize=7\n//ReadSize=9223372036854775808\na=1", true,
     {{u"a", u"1"}}, 7},
    {"read size at the signed limits", "//ReadSize=9223372036854775807\na=1", true, {{u"a", u"1"}},
     9223372036854775807ull},
    {"read size most negative", "//ReadSize=-9223372036854775808\na=1", true, {{u"a", u"1"}},
     9223372036854775808ull},
    {"first occurrence in the line counts", "//ReadSize=5 ReadSize=6\na=1", true, {{u"a", u"1"}}, 5},
    {"last line without break", "a=1\nb=2", true, {{u"a", u"1"}, {u"b", u"2"}}, 0},
    // A list names files below its base folder: other names are no entries.
    {"network, drive, rooted and drive-relative names", "\\\\host\\share\\x=1\nC:\\x=2\n/srv/x=3\n\\x=4\nC:x=5\nok=6",
     true, {{u"ok", u"6"}}, 0},
    {"a network name written with slashes is a comment", "//host/share/x=1\nok=2", true, {{u"ok", u"2"}}, 0},
    {"only absolute names", "\\\\host\\share\\x=1\r\nD:/x=2", false, {}, 0},
};

TEST(ParseHashListBytes, TableOfCases) {
  for (const ParseCase& c : kCases) {
    HashList list;
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const bool ok = ParseHashListBytes(list, {data, c.bytes.size()});
    // The "read size with blanks and sign" case has no entry: result false, but the size is read.
    const bool expectOk = c.ok && !c.entries.empty();
    EXPECT_EQ(ok, expectOk) << c.name;
    Entries got;
    for (const auto& e : list.entries) got.emplace_back(e.relativePath, e.digest);
    EXPECT_EQ(got, c.entries) << c.name;
    EXPECT_EQ(list.readSize, c.readSize) << c.name;
  }
}

// The old entry and size stand for a list used before. A path that cannot be opened is the
// earliest way out, so the clearing has to come before the file is touched.
TEST(ParseHashList, EmptiesTheListFirstEvenOnFailure) {
  test::TempDir dir;
  HashList list;
  list.entries.push_back({u"old", u"x"});
  list.readSize = 9;
  EXPECT_FALSE(ParseHashList(list, dir.Join("missing.txt")));
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.readSize, 0u);
}

// The result false covers both a list that cannot be read and one without entries. Callers that
// need to tell them apart have MeasureHashList, which gives kCannotRead or kNoEntries.
TEST(ParseHashList, FileLevelFailures) {
  test::TempDir dir;
  HashList list;
  EXPECT_FALSE(ParseHashList(list, dir.Write("empty.txt", ""))) << "zero-size file";
  EXPECT_FALSE(ParseHashList(list, dir.MakeFolder("folder"))) << "a folder";
  EXPECT_FALSE(ParseHashList(list, u"")) << "empty path";
}

TEST(ParseHashList, ReadsFromDisk) {
  test::TempDir dir;
  HashList list;
  // The mark stands right before the comment: if it were not skipped, the line would not start
  // with // and the read size would be lost.
  ASSERT_TRUE(ParseHashList(list, dir.Write("list.txt", "\xEF\xBB\xBF//ReadSize=10\r\nA/B=FF\r\n")));
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].relativePath, u"A\\B");
  EXPECT_EQ(list.entries[0].digest, u"ff");
  EXPECT_EQ(list.readSize, 10u);
}

TEST(ParseHashList, HundredsOfThousandsOfLines) {
  test::TempDir dir;
  std::string text;
  constexpr int kLines = 300000;
  // Most lines are 80 bytes long, so the list comes to about 24 million bytes.
  for (int i = 0; i < kLines; ++i) text += "dir/file" + std::to_string(i) + "=" + std::string(64, 'A') + "\n";
  HashList list;
  ASSERT_TRUE(ParseHashList(list, dir.Write("big.txt", text)));
  ASSERT_EQ(list.entries.size(), static_cast<std::size_t>(kLines));
  EXPECT_EQ(list.entries.back().relativePath, u"dir\\file299999");
  EXPECT_EQ(list.entries.back().digest, std::u16string(64, u'a'));
}

// The stream and the size read give, for every case, what the whole read gives.
TEST(HashListStream, GivesWhatTheWholeReadGives) {
  test::TempDir dir;
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = dir.Write("list.txt", c.bytes);
    HashList whole;
    (void)ParseHashListBytes(whole, std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    HashListStream stream;
    ASSERT_TRUE(stream.Open(path));
    // One entry serves every call, so Next has to replace both fields and leave nothing of the
    // line before.
    HashListEntry entry;
    std::size_t given = 0;
    while (stream.Next(entry)) {
      // This stops the test before the index below can run past the whole read's entries.
      ASSERT_LT(given, whole.entries.size());
      EXPECT_EQ(entry.relativePath, whole.entries[given].relativePath);
      EXPECT_EQ(entry.digest, whole.entries[given].digest);
      ++given;
    }
    EXPECT_EQ(given, whole.entries.size());
    // The size is asked for only after the last entry, because a comment further down can still
    // change it: with 100 before the entry and 200 after it, the answer is 200.
    EXPECT_EQ(stream.ReadSize(), whole.readSize);
    HashListSize size;
    // A list with no entries still has its read size measured, as in the case that gives 42 and no
    // entry.
    EXPECT_EQ(MeasureHashList(path, size), whole.entries.empty() ? ListRead::kNoEntries : ListRead::kRead);
    EXPECT_EQ(size.entries, whole.entries.size());
    EXPECT_EQ(size.readSize, whole.readSize);
  }
}

TEST(HashListStream, HoldsARunToTheEntriesFirstCounted) {
  test::TempDir dir;
  const std::u16string path = dir.Write("list.txt", "a=1\nb=2\nc=3\n");
  HashListEntry entry;
  HashListStream longer;  // the list grew: its first two are the run's
  ASSERT_TRUE(longer.Open(path));
  // The expected number counts down with each entry given. At 0 the stream ends as if the file
  // did, so c=3 is never handed out.
  longer.Expect(2);
  EXPECT_EQ(longer.Expected(), 2u);
  EXPECT_TRUE(longer.Next(entry));
  EXPECT_TRUE(longer.Next(entry));
  EXPECT_EQ(entry.relativePath, u"b");
  EXPECT_EQ(longer.Expected(), 0u);
  EXPECT_FALSE(longer.Next(entry));
  HashListStream shorter;  // the list shrank: the run cannot be what was counted
  ASSERT_TRUE(shorter.Open(path));
  shorter.Expect(4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(shorter.Next(entry));
  // The shortfall shows only when the file runs out: the three entries there are come out as
  // usual, and the fourth call throws instead of returning false. A caller must therefore be ready
  // for the exception after it has already worked on entries.
  EXPECT_THROW((void)shorter.Next(entry), HashListStream::ListChanged);
  HashListSize size;
  EXPECT_EQ(MeasureHashList(dir.Join("missing.txt"), size), ListRead::kCannotRead);
}

}  // namespace
}  // namespace orvex::verify
