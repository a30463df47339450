// Make hashed list: the SHA-256 of every file of one folder, written to
// "Orvex_filelist.qpk" in the program's folder as "digest *name" lines. Each
// file is reported to the window like a verify run's result; the worker is
// the verify run's slot, so the two never run together. Every file is hashed
// once, so the log and the list always show the same digest; the list
// replaces the old one only once every line is there, so a cancel, a close
// or a failure leaves the old list as it was.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runs/list_worker.h"
#include "app/main_window.h"
#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "config/resolve_path.h"
#include "config/settings_text.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/folder.h"
#include "text/path_text.h"
#include "text/utf.h"
#include "verify/entry_verify.h"

namespace orvex::app {
namespace {

constexpr std::u16string_view kFolderNotFound = u"フォルダが見つかりません: ";
constexpr std::u16string_view kThreadFailed = u"スレッド作成失敗";
constexpr std::u16string_view kListNotWrittenLog = u"[Error] The hashed list was not written: ";
constexpr std::u16string_view kListNotWrittenBox = u"The hashed list could not be written.";

struct MakeListJob {
  std::shared_ptr<WorkerChannel> channel;
  std::u16string folder;
  std::vector<std::u16string> names;  // the folder's own files, sorted
  std::u16string outputPath;
  unsigned threads = 1;
};

// The list's own line keeps an empty digest: a list cannot hold its own
// digest, and the old list being replaced is no file to vouch for. Found by
// identity, so another spelling of the program's folder still finds it.
bool IsTheListItself(const std::u16string& file, const std::u16string& outputPath) {
  if (platform::NameComparisonKey(text::FileNamePart(file)) !=
      platform::NameComparisonKey(text::FileNamePart(outputPath))) {
    return false;
  }
  platform::FileIdentity fileIdentity, listIdentity;
  return platform::GetFileIdentity(file, fileIdentity) && platform::GetFileIdentity(outputPath, listIdentity) &&
         fileIdentity == listIdentity;
}

// The result shown for a file hashed as `hashed`; an empty digest is a
// failure unless the file is the list itself. `line` receives the list's
// line, empty when the name cannot be written.
verify::FileResult MadeResult(const MakeListJob& job, verify::FileResult&& hashed, std::u16string& line) {
  const std::u16string& name = hashed.relativePath;
  verify::FileResult result;
  result.relativePath = name;
  result.exists = true;
  if (IsTheListItself(text::JoinToFolder(job.folder, name), job.outputPath)) {
    result.match = true;
    result.readThrough = true;
    line = u" *" + name;
    return result;
  }
  result.size = hashed.size;
  result.readThrough = hashed.readThrough;
  if (result.readThrough) result.actualDigest = std::move(hashed.actualDigest);
  result.expectedDigest = result.actualDigest;
  // A name with a lone surrogate would reach the list as U+FFFD and name a
  // file that does not exist: such a file is a failure and gets no line.
  if (text::HasUnpairedSurrogate(name)) {
    result.actualDigest.clear();
    result.expectedDigest.clear();
    return result;
  }
  result.match = result.readThrough;
  line = result.expectedDigest + u" *" + name;
  return result;
}

// The folder's files are hashed as a list of their names without digests, on
// the window's hashing threads, and shown in the names' order.
void MakeList(const MakeListJob& job) {
  WorkerChannel& channel = *job.channel;
  verify::HashList names;
  for (const std::u16string& name : job.names) names.entries.push_back({name, u""});
  std::u16string list;
  const std::optional<std::int32_t> made =
      RunListInOrder(channel, {WM_MAKE_FILE_START, WM_MAKE_DONE, false}, names, job.folder, job.threads,
                     [&](verify::FileResult&& hashed, bool& failed) {
                       std::u16string line;
                       auto result = std::make_unique<verify::FileResult>(MadeResult(job, std::move(hashed), line));
                       if (!line.empty()) list += line + u"\r\n";
                       failed = !result->IsOk();
                       return channel.PostReliably(WM_VERIFY_FILE_RESULT, std::move(result));
                     });
  if (!made || channel.Closing()) return;
  const std::string bytes = "\xEF\xBB\xBF" + text::Utf16ToUtf8(list);
  std::u16string reason;
  if (!platform::WriteFileAtomically(job.outputPath, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                     &reason)) {
    channel.SetFailure(reason);
    channel.PostDone(WM_MAKE_DONE, static_cast<WPARAM>(kDoneFailed));
    return;
  }
  channel.PostDone(WM_MAKE_DONE, static_cast<WPARAM>(names.entries.size()));
}

DWORD WINAPI MakeListThreadProc(void* parameter) {
  const std::unique_ptr<MakeListJob> job(static_cast<MakeListJob*>(parameter));
  RunGuarded(*job->channel, WM_MAKE_DONE, [&job] { MakeList(*job); });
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
  std::vector<std::u16string> names;
  if (!platform::ListFolderFiles(folder, names)) {
    AppendLog(std::u16string(kFolderNotFound) + folder);
    return;
  }
  AppendLog(u"Make mode: ハッシュリスト生成");
  AppendLog(u"[Target] " + folder);
  AppendLog(u"[Files]  " + text::Ascii(std::to_string(names.size())) + u" files");
  AppendLog(u"");

  isRunning = true;
  collectingRunResults = false;
  SetRunMenuState(true);
  SetTitleSuffix(u" - Make mode");
  SetStatusText(0, u"Make mode...");

  makeListPath = text::JoinToFolder(baseFolder, config::kFileListName);
  workerChannel = WorkerChannel::Create(window);
  if (workerChannel) {
    auto job = std::make_unique<MakeListJob>(
        MakeListJob {workerChannel, folder, std::move(names), makeListPath, HashThreadCount()});
    workerThread = StartThread(MakeListThreadProc, std::move(job), kWorkerStackSize);
  }
  if (!workerThread) {
    workerChannel.reset();
    isRunning = false;
    SetRunMenuState(false);
    ShowErrorBox(kThreadFailed);
  }
}

void MainWindow::OnMakeDone(std::int32_t code) {
  if (isClosing) return;
  const std::u16string failure = code == kDoneFailed && workerChannel ? workerChannel->Failure() : u"";
  FinishWorker();
  if (code != kDoneFailed) return;
  AppendLog(std::u16string(kListNotWrittenLog) + makeListPath);
  if (!failure.empty()) AppendLog(u"  " + failure);
  SetStatusText(0, u"Error");
  ShowErrorBox(std::u16string(kListNotWrittenBox) + u"\r\n\r\n" + makeListPath + u"\r\n\r\n" + failure);
}

}  // namespace orvex::app
