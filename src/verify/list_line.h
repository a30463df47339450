// What reading one list line gives in any layout: an entry, nothing (a blank
// or a comment), or a problem to tell with the line's number.
#pragma once

#include <string>

#include "verify/hash_list.h"

namespace orvex::verify {

enum class LineProblem {
  kNone,
  kNotAnEntry,      // fits no line of the layout
  kDigestNotHex,    // not 64 hexadecimal digits
  kOtherAlgorithm,  // a tag line of another hash ("MD5 (...) = ...")
  kBadEscape,       // an escaped name with a "\" that is not "\\", "\n" or "\r"
  kOtherLayout,     // a line of another layout than the list's first entry
  kNoDigest,        // " *name": the window's maker could not hash that file
  kZeroByte,        // the line holds a zero byte: a damaged list, or not UTF-8
  kAbsoluteName,    // a drive, network or rooted name: a list names files below its base
  kNameNotUtf8,     // a name in bytes that are not UTF-8, where names are UTF-16 (Windows)
};

struct ListLine {
  bool isEntry = false;  // `entry` holds the line's entry, `problem` may still note something
  HashListEntry entry;
  LineProblem problem = LineProblem::kNone;
  std::u16string detail;  // kOtherAlgorithm: the tag; kDigestNotHex: the digest's length
};

}  // namespace orvex::verify
