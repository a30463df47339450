// What Orvex.exe carries: icon group 100 with its four sizes, the manifest
// asking for version 6 of the common controls and declaring per-monitor DPI
// awareness, and the version information in Japanese and English; and the
// manifests of every program declaring that paths of 260 characters and more
// are fine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "program/program_fixture.h"
#include "support/window_text.h"

namespace orvex::gui_test {
namespace {

#pragma pack(push, 2)
// An entry of an icon group as the program file stores it: 4 + 2 + 2 + 4 + 2 = 14 bytes. Without
// the packing the compiler would pad it to 16, and each entry after the first would be read from
// the wrong place.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

// Returns a copy, so the bytes may outlive FreeLibrary. The size is passed along because resource
// bytes can hold zeros and need no terminator. Empty when the module has no such resource.
std::string ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  return bytes == nullptr ? std::string() : std::string(bytes, SizeofResource(module, found));
}

TEST_F(ProgramTest, CarriesItsIconManifestAndVersion) {
  // Maps the file for its resources only; none of the program's code runs.
  HMODULE module = LoadLibraryExW(exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);

  const std::string group = ResourceBytes(module, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header {};
  // Copied out because the string's bytes need not be aligned for the struct. The size check above
  // keeps the read inside them.
  std::memcpy(&header, group.data(), sizeof header);
  ASSERT_EQ(header.count, 4);
  std::vector<int> sizes;
  for (int i = 0; i < header.count; ++i) {
    IconGroupEntry entry {};
    // The entries follow the 6-byte header without gaps, at offsets 6, 20, 34 and 48.
    std::memcpy(&entry, group.data() + sizeof header + static_cast<std::size_t>(i) * sizeof entry, sizeof entry);
    // A byte cannot hold 256, so the icon format stores that width as 0.
    sizes.push_back(entry.width == 0 ? 256 : entry.width);
  }
  EXPECT_EQ(sizes, (std::vector<int> {16, 32, 48, 256}));

  const std::string manifest = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  // The manifest is searched as plain text, not parsed, so these checks depend on its exact
  // spelling, quotes and namespace prefixes included.
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
  // Per-monitor aware, version 2 first, with the older forms as fall-backs.
  EXPECT_NE(manifest.find("<ws2:dpiAwareness>PerMonitorV2, PerMonitor</ws2:dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("<ws1:dpiAware>true/pm</ws1:dpiAware>"), std::string::npos);
  FreeLibrary(module);
}

TEST_F(ProgramTest, EveryProgramDeclaresLongPaths) {
  std::vector<std::wstring> programs {exePath};
  for (const char* variable : {"ORVEX_CLI_EXE", "ORVEX_QPK_EXE"}) {
    const char* path = std::getenv(variable);
    // An unset variable fails the test, so no program goes unchecked in silence.
    ASSERT_NE(path, nullptr) << variable;
    programs.push_back(WideFromUtf8(path));
  }
  for (const std::wstring& program : programs) {
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << Narrow(program);
    const std::string manifest = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << Narrow(program);
    // The prefix ws2 means nothing by itself: Windows knows the setting by its namespace, so that
    // has to be in the manifest too.
    EXPECT_NE(manifest.find("http://schemas.microsoft.com/SMI/2016/WindowsSettings"), std::string::npos)
        << Narrow(program);
    FreeLibrary(module);
  }
}

std::wstring VersionString(const std::vector<char>& info, const std::wstring& table, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\" + table + L"\\" + name;
  // A missing string gives an empty result, which the caller's comparison then reports. Otherwise
  // value points into info, so the text is copied out.
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_F(ProgramTest, VersionInformationInBothLanguages) {
  const DWORD size = GetFileVersionInfoSizeW(exePath.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exePath.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);

  struct Case {
    const wchar_t* table;
    const wchar_t* description;
    const wchar_t* comment;
  };
  // A table's name is its language and then its code page, in hex: 0411 is Japanese, 0409 US
  // English, and 04B0 is 1200, UTF-16.
  const Case cases[] = {
      {L"041104B0", L"ファイル整合性チェックツール", L"SHA-256ハッシュによるファイル整合性チェックツール"},
      {L"040904B0", L"File Integrity Check Tool", L"File integrity check tool using SHA-256 hash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.table));
    EXPECT_EQ(VersionString(info, c.table, L"FileDescription"), c.description);
    EXPECT_EQ(VersionString(info, c.table, L"Comments"), c.comment);
    EXPECT_EQ(VersionString(info, c.table, L"ProductName"), L"Orvex");
    EXPECT_EQ(VersionString(info, c.table, L"OriginalFilename"), L"Orvex.exe");
    EXPECT_EQ(VersionString(info, c.table, L"FileVersion"), L"1.0.0.0");
  }
}

}  // namespace
}  // namespace orvex::gui_test
