// UTF-8 <-> UTF-16 conversion shared by both builds, so that every byte
// sequence decodes the same way on Windows and on Linux.
#pragma once

#include <string>
#include <string_view>

namespace orvex::text {

// Invalid input (stray continuation bytes, overlong forms, surrogates encoded in
// UTF-8, truncated sequences, values above U+10FFFF) becomes U+FFFD, one per
// maximal ill-formed subpart as the Unicode standard recommends.
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view utf8);

// As Utf8ToUtf16, but each byte of invalid input is kept as the lone
// surrogate U+DC00 + byte (U+DC80 to U+DCFF), so that no byte is lost and
// Utf16ToUtf8KeepingBytes gives the input back.
[[nodiscard]] std::u16string Utf8ToUtf16KeepingBytes(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view utf16);

// As Utf16ToUtf8, but a lone U+DC80 to U+DCFF becomes the byte it keeps.
[[nodiscard]] std::string Utf16ToUtf8KeepingBytes(std::u16string_view utf16);

// True when `utf16` holds a surrogate without its partner: text that no
// UTF-8 can carry (Windows file names may hold one).
[[nodiscard]] bool HasUnpairedSurrogate(std::u16string_view utf16);

// As Utf16ToUtf8, but each unpaired surrogate is written as "\uXXXX", so that
// a message can name such text exactly.
[[nodiscard]] std::string Utf16ToUtf8Escaped(std::u16string_view utf16);

// Plain ASCII literal to UTF-16, for fixed texts.
[[nodiscard]] std::u16string Ascii(std::string_view ascii);

}  // namespace orvex::text
