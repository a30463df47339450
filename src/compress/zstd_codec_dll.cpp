// The libzstd entry points from libzstd.dll (zstd's own Windows release DLL),
// loaded at the first call from the application's folder only and kept for
// the process's life. Only the functions the codec calls are resolved.
// Without the DLL, or without its three decompression functions, every codec
// call fails; without ZSTD_compress or ZSTD_compressBound only Compress does.
#include <windows.h>

#include "compress/zstd_api.h"

namespace orvex::compress::detail {
namespace {

template <typename Function>
void Resolve(HMODULE module, const char* name, Function& function) noexcept {
  // Through the generic function pointer type, which converts to any other
  // function pointer type.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

ZstdApi Load() noexcept {
  // Never the current folder, PATH or the system folders: a DLL planted there
  // must not be picked up.
  HMODULE module = LoadLibraryExW(L"libzstd.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (module == nullptr) return {};
  ZstdApi api;
  Resolve(module, "ZSTD_getFrameContentSize", api.getFrameContentSize);
  Resolve(module, "ZSTD_decompress", api.decompress);
  Resolve(module, "ZSTD_isError", api.isError);
  if (!api.CanDecompress()) {
    FreeLibrary(module);
    return {};
  }
  Resolve(module, "ZSTD_compress", api.compress);
  Resolve(module, "ZSTD_compressBound", api.compressBound);
  return api;
}

}  // namespace

const ZstdApi& Zstd() noexcept {
  // One load attempt per process, at the first call; concurrent first calls
  // wait for it (a function-local static is initialised exactly once).
  static const ZstdApi api = Load();
  return api;
}

}  // namespace orvex::compress::detail
