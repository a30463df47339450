// Make hashed list: the SHA-256 of every file of one folder, written to
// "Orvex_filelist.qpk" in the program's folder as "digest *name" lines. Each
// file is reported to the window like a verify run's result; the worker is
// the verify run's slot, so the two never run together.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_messages.h"
#include "config/resolve_path.h"
#include "config/settings_text.h"
#include "platform/win32/wide.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/entry_verify.h"
#include "verify/file_hash.h"

namespace orvex::app {
namespace {

using platform::win32::Wide;

constexpr std::u16string_view kFolderNotFound = u"フォルダが見つかりません: ";
constexpr std::u16string_view kThreadFailed = u"スレッド作成失敗";

struct MakeListJob {
  std::shared_ptr<WorkerChannel> channel;
  std::vector<std::u16string> files;  // full paths, in listing order
  std::u16string outputPath;
};

// The folder's own files (not its subfolders), hidden and system files too,
// in the order the listing gives them. False when the listing cannot start.
bool ListFolderFiles(const std::u16string& folder, std::vector<std::u16string>& files) {
  const std::u16string pattern = folder + u"\\*";
  WIN32_FIND_DATAW entry {};
  HANDLE search = FindFirstFileW(Wide(pattern), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      files.push_back(folder + u"\\" + platform::win32::FromWide(entry.cFileName));
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}

// The second pass: the file is opened without sharing, so nothing else reads
// a half-written list. A cancel stops the writing and leaves the lines so far.
void WriteList(const MakeListJob& job) {
  HANDLE output = CreateFileW(Wide(job.outputPath), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (output == INVALID_HANDLE_VALUE) return;
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::u16string& file : job.files) {
    if (job.channel->CancelRequested() || job.channel->Closing()) break;
    const std::u16string digest = verify::ComputeFileSha256(file, 0, nullptr);
    bytes += text::Utf16ToUtf8(digest + u" *" + text::FileNamePart(file)) + "\r\n";
  }
  DWORD written = 0;
  WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(output);
}

DWORD WINAPI MakeListThreadProc(void* parameter) {
  const std::unique_ptr<MakeListJob> job(static_cast<MakeListJob*>(parameter));
  WorkerChannel& channel = *job->channel;
  const auto total = static_cast<std::int32_t>(job->files.size());
  for (std::int32_t i = 0; i < total; ++i) {
    if (channel.Closing()) return 0;
    if (channel.CancelRequested()) {
      channel.PostDone(WM_MAKE_DONE, static_cast<WPARAM>(-1));
      return 0;
    }
    if (!channel.PostReliably(WM_MAKE_FILE_START, std::make_unique<FileStartInfo>(FileStartInfo {i, total}))) return 0;
    const std::u16string& file = job->files[static_cast<std::size_t>(i)];
    const std::u16string digest = verify::ComputeFileSha256(file, 0, nullptr);
    // A file that cannot be hashed is a failure, shown as a broken file.
    auto result = std::make_unique<verify::FileResult>(
        verify::FileResult {text::FileNamePart(file), true, !digest.empty(), digest, digest, !digest.empty(), 0});
    if (!channel.PostReliably(WM_VERIFY_FILE_RESULT, std::move(result))) return 0;
  }
  WriteList(*job);
  channel.PostDone(WM_MAKE_DONE, static_cast<WPARAM>(total));
  return 0;
}

}  // namespace

void MainWindow::StartMakeHashedList() {
  if (isRunning) return;
  workerThread.reset();
  ResetResultLog();
  SetTitleSuffix(u"");
  SetProgress(0, 0);
  SetLabelText(u"");

  const std::u16string listPath = config::HashListPath(baseFolder, listPathOverride, userConfig);
  std::u16string folder = listPath.find(u'\\') == std::u16string::npos ? listPath : text::ParentFolder(listPath);
  if (folder.empty()) folder = baseFolder;
  std::vector<std::u16string> files;
  if (!ListFolderFiles(folder, files)) {
    AppendLog(std::u16string(kFolderNotFound) + folder);
    return;
  }
  AppendLog(u"Make mode: ハッシュリスト生成");
  AppendLog(u"[Target] " + folder);
  AppendLog(u"[Files]  " + text::Ascii(std::to_string(files.size())) + u" files");
  AppendLog(u"");

  isRunning = true;
  collectingRunResults = false;
  ResetEvent(cancelEvent.get());
  SetRunMenuState(true);
  SetTitleSuffix(u" - Make mode");
  SetStatusText(0, u"Make mode...");

  workerChannel = WorkerChannel::Create(window, cancelEvent.get());
  if (workerChannel) {
    auto job = std::make_unique<MakeListJob>(
        MakeListJob {workerChannel, std::move(files), text::JoinToFolder(baseFolder, config::kFileListName)});
    workerThread = StartThread(MakeListThreadProc, std::move(job), kWorkerStackSize);
  }
  if (!workerThread) {
    workerChannel.reset();
    isRunning = false;
    SetRunMenuState(false);
    ShowErrorBox(kThreadFailed);
  }
}

void MainWindow::OnMakeDone() {
  if (!isClosing) FinishWorker();
}

}  // namespace orvex::app
