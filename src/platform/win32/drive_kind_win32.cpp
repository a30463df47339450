// Drive kinds on Windows: remote drives by their drive type, seek penalty by
// asking the storage stack of the folder's volume.
#include <windows.h>

#include <winioctl.h>

#include "platform/drive_kind.h"
#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

// The volume's own name ("\\?\Volume{...}") without its trailing separator,
// as CreateFileW opens the volume; empty when it has none (a network path).
std::wstring VolumeDeviceName(const wchar_t* volumePath) {
  wchar_t name[MAX_PATH] {};
  if (!GetVolumeNameForVolumeMountPointW(volumePath, name, MAX_PATH)) return {};
  std::wstring device(name);
  if (!device.empty() && device.back() == L'\\') device.pop_back();
  return device;
}

DriveKind AskSeekPenalty(const std::wstring& device) {
  // No access rights asked for: the query needs none, and so needs no administrator.
  HANDLE volume = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return DriveKind::kUnknown;
  STORAGE_PROPERTY_QUERY query {};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR answer {};
  DWORD got = 0;
  const BOOL asked = DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &answer, sizeof answer,
                                     &got, nullptr);
  CloseHandle(volume);
  if (!asked || got < sizeof answer) return DriveKind::kUnknown;
  return answer.IncursSeekPenalty ? DriveKind::kSeekPenalty : DriveKind::kSolidState;
}

}  // namespace

DriveKind QueryDriveKind(const std::u16string& folder) {
  const std::u16string native = win32::NativePath(folder);
  wchar_t volumePath[MAX_PATH] {};
  if (!GetVolumePathNameW(win32::Wide(native), volumePath, MAX_PATH)) return DriveKind::kUnknown;
  if (GetDriveTypeW(volumePath) == DRIVE_REMOTE) return DriveKind::kNetwork;
  const std::wstring device = VolumeDeviceName(volumePath);
  return device.empty() ? DriveKind::kUnknown : AskSeekPenalty(device);
}

}  // namespace orvex::platform
