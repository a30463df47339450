// The rule every folder listing applies to a link, as one table run by both
// builds: Wine cannot make the symbolic links that the console tests lay out,
// so this is where the Windows build shows it decides as the Linux one does.
#include <gtest/gtest.h>

#include "platform/folder.h"

namespace orvex::platform {
namespace {

TEST(LinkRule, OnlyARegularFileInsideIsListed) {
  struct Case {
    const char* name;
    LinkFacts facts;
    std::optional<LinkLeftOut> why;
  };
  const Case cases[] = {
      {"a file inside", {true, false, false, true, true}, std::nullopt},
      {"a file outside", {true, false, false, false, true}, LinkLeftOut::kOutside},
      {"a folder inside", {true, false, true, true, false}, LinkLeftOut::kFolder},
      {"a folder outside", {true, false, true, false, false}, LinkLeftOut::kFolder},
      {"nothing there", {false, false, false, false, false}, LinkLeftOut::kBroken},
      {"a loop", {false, true, false, false, false}, LinkLeftOut::kLoop},
      {"a pipe inside", {true, false, false, true, false}, LinkLeftOut::kNotAFile},
      {"a device outside", {true, false, false, false, false}, LinkLeftOut::kOutside},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkRule(c.facts), c.why) << c.name;
}

}  // namespace
}  // namespace orvex::platform
