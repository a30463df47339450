// Release of queued worker and watch payloads.
#include "app/frame/window_messages.h"

namespace orvex::app {

// Picks the payload's type from the message id and deletes the lParam block as that type, since a
// void pointer alone could not run the right destructor. A null lParam returns before the id is
// looked at.
void ReleaseWorkerPayload(const MSG& message) noexcept {
  void* payload = reinterpret_cast<void*>(message.lParam);
  if (payload == nullptr) return;
  switch (message.message) {
    case WM_VERIFY_FILE_START:
    case WM_MAKE_FILE_START:
    case WM_REPAIR_COPY_START: delete static_cast<FileStartInfo*>(payload); break;
    case WM_VERIFY_FILE_RESULT: delete static_cast<verify::FileResult*>(payload); break;
    case WM_VERIFY_FILE_PROGRESS: delete static_cast<ByteProgress*>(payload); break;
    case WM_REPAIR_RESULT: delete static_cast<RepairReport*>(payload); break;
    case WM_WATCH_CHANGES: delete static_cast<WatchReport*>(payload); break;
    case WM_REPAIR_DOWNLOAD_PROGRESS: delete static_cast<DownloadProgress*>(payload); break;
    // Ids without a block, such as WM_VERIFY_DONE, end here.
    default: break;
  }
}

}  // namespace orvex::app
