// A report read back: what the writer wrote comes back whole, and a report
// that is damaged, cut short or foreign gives nothing.
#include "report/report_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/json_report.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::report {
namespace {

using orvex::test::u16::kAbc;
// Round-trip tests for reading a JSON report back into verification results. Written streams
// results through JsonReport into a string, ParseReportResults turns that string back into
// results, and ExpectSame compares the two lists field by field. The refusal test starts from the
// same good string and damages it through Replaced, so its cases depend on the exact spelling and
// spacing of the writer's output. The last test takes the same path through a file on disk.
constexpr char16_t kAbd[] = u"a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";

// One file of every status, with names that need escaping.
std::vector<verify::FileResult> EveryStatus() {
  // The order and values matter to the refusal cases, which edit the first occurrence of a text:
  // "size":3 is found in the first entry, and the first null actual digest belongs to the third.
  // The size 5000000000 lies above 4294967295, so a size squeezed through 32 bits would not come
  // back equal.
  return {
      {.relativePath = u"data\\a.pak", .exists = true, .match = true, .expectedDigest = kAbc, .actualDigest = kAbc,
       .readThrough = true, .size = 3},
      {.relativePath = u"data/\"b\"\t.pak", .exists = true, .expectedDigest = kAbc, .actualDigest = kAbd,
       .readThrough = true, .size = 5000000000},
      {.relativePath = u"\u30c7\u30fc\u30bf\\c.pak", .expectedDigest = kAbc},
      {.relativePath = u"locked.bin", .exists = true, .expectedDigest = kAbc},
  };
}

// The list path and the elapsed time given here are searched for literally by the "no list" and
// "no elapsed time" cases, so a change here has to be made there too.
std::string Written(const std::vector<verify::FileResult>& results) {
  std::string text;
  JsonReport report;
  // The callback appends to text by reference, so text holds the whole report only after Finish
  // has run.
  report.BeginStream([&](std::string_view piece) { text += piece; }, {u"C:\\game\\list.txt", u"C:\\game", {}, 4096});
  for (const verify::FileResult& result : results) report.AddFile(result);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // returns a string.
  EXPECT_TRUE(report.Finish(nullptr, 1.5));
  return text;
}

void ExpectSame(const std::vector<verify::FileResult>& read, const std::vector<verify::FileResult>& written) {
  // Fatal on purpose: the loop indexes both lists with the same i and would run past the shorter
  // one.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(text::Utf16ToUtf8(written[i].relativePath));
    EXPECT_EQ(read[i].relativePath, written[i].relativePath);
    EXPECT_EQ(read[i].exists, written[i].exists);
    EXPECT_EQ(read[i].match, written[i].match);
    EXPECT_EQ(read[i].readThrough, written[i].readThrough);
    EXPECT_EQ(read[i].expectedDigest, written[i].expectedDigest);
    EXPECT_EQ(read[i].actualDigest, written[i].actualDigest);
    EXPECT_EQ(read[i].size, written[i].size);
    // The status is worked out from the result's fields, so this also checks that the fields
    // together still mean the same.
    EXPECT_EQ(JsonStatus(read[i]), JsonStatus(written[i]));
  }
}

TEST(ReportRead, GivesBackWhatWasWritten) {
  const std::vector<verify::FileResult> written = EveryStatus();
  std::vector<verify::FileResult> read;
  ASSERT_TRUE(ParseReportResults(Written(written), read));
  ExpectSame(read, written);

  // The four results of the first parse are still in read, so this also shows that a successful
  // parse replaces old content instead of adding to it.
  ASSERT_TRUE(ParseReportResults(Written({}), read));
  EXPECT_TRUE(read.empty()) << "a report of no files is whole too";
}

TEST(ReportRead, ReadsTheConsolesExtraFilesAndAByteOrderMark) {
  std::string text;
  JsonReport report;
  report.BeginStream([&](std::string_view piece) { text += piece; }, {u"l", u"b", {}, 0});
  report.AddFile(EveryStatus()[0]);
  const std::vector<std::u16string> extra = {u"x.bin"};
  ASSERT_TRUE(report.Finish(&extra, 0.25));
  std::vector<verify::FileResult> read;
  EXPECT_TRUE(ParseReportResults(text, read));
  // One AddFile gives one result; the extra name x.bin must not be counted as a checked file.
  EXPECT_EQ(read.size(), 1u);
  EXPECT_TRUE(ParseReportResults("\xEF\xBB\xBF" + text, read));
}

// Replaces the first occurrence only. A text that is not found fails the test and returns the
// report unchanged, since an undamaged report would otherwise be tested as a damaged one.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(ReportRead, RefusesDamagedAndForeignReportsWhole) {
  const std::string good = Written(EveryStatus());
  struct Case {
    const char* name;
    std::string text;
  };
  // The good report has four files, one of them broken, so a broken count of 2 or a total of 5
  // contradicts the list of files while the JSON itself stays well formed.
  const Case cases[] = {
      {"empty", ""},
      {"not JSON", "list.txt=abc\r\n"},
      {"an array", "[1, 2]"},
      {"another program's JSON", R"({"files": [], "name": "x"})"},
      {"trailing garbage", good + "}"},
      {"an unknown status", Replaced(good, R"("status":"broken")", R"("status":"damaged")")},
      {"a status of another kind", Replaced(good, R"("status":"broken")", R"("status":1)")},
      {"no path", Replaced(good, R"("path":"locked.bin",)", "")},
      {"an empty path", Replaced(good, R"("path":"locked.bin")", R"("path":"")")},
      {"a path of another kind", Replaced(good, R"("path":"locked.bin")", R"("path":["locked.bin"])")},
      {"a file that is no object", Replaced(good, "\"files\": [", "\"files\": [7,")},
      {"a missing file with a digest", Replaced(good, R"("actual":null)", R"("actual":"00")")},
      {"an OK file without a size", Replaced(good, R"("size":3,)", R"("size":null,)")},
      {"a negative size", Replaced(good, R"("size":3,)", R"("size":-3,)")},
      {"counts that disagree", Replaced(good, R"("broken":1)", R"("broken":2)")},
      {"no total", Replaced(good, R"(,"total":4)", "")},
      {"a total that disagrees", Replaced(good, R"("total":4)", R"("total":5)")},
      {"no list", Replaced(good, R"("list": "C:\\game\\list.txt",)", "")},
      {"no elapsed time", Replaced(good, R"("elapsedSeconds": 1.5,)", "")},
      {"invalid UTF-8 in a path", Replaced(good, "locked.bin", "locked\xFF.bin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so that the check for an empty list proves that a refusal clears the
    // output.
    std::vector<verify::FileResult> read = EveryStatus();
    EXPECT_FALSE(ParseReportResults(c.text, read));
    EXPECT_TRUE(read.empty());
  }
  // However the report is cut short, nothing of it is taken.
  for (std::size_t length = 0; length + 1 < good.size(); ++length) {
    std::vector<verify::FileResult> read;
    // The view cuts the report without copying it for each length.
    if (ParseReportResults(std::string_view(good).substr(0, length), read)) {
      ADD_FAILURE() << "taken when cut to " << length << " bytes";
      // One accepted length is enough to fail; going on could print a failure for thousands of
      // lengths.
      break;
    }
  }
}

TEST(ReportRead, ReadsAReportFile) {
  test::TempDir dir;
  const std::u16string path = dir.Join("run.json");
  std::vector<verify::FileResult> read;
  EXPECT_FALSE(ReadReportResults(path, read)) << "no file";
  EXPECT_FALSE(ReadReportResults(dir.MakeFolder("folder"), read)) << "a folder";

  JsonReport report;
  ASSERT_TRUE(report.BeginFile(path, {u"l", u"b", {}, 0}));
  for (const verify::FileResult& result : EveryStatus()) report.AddFile(result);
  ASSERT_TRUE(report.Finish(nullptr, 0));
  // The writer object is still alive at this point, so Finish itself has to leave a file that is
  // complete and can be opened.
  ASSERT_TRUE(ReadReportResults(path, read));
  ExpectSame(read, EveryStatus());
}

}  // namespace
}  // namespace orvex::report
