/*
 * Copies a list of files block by block on a worker thread and lets the owner stop it at a known
 * point. StartWork signals the work event, WorkerThread comes out of WaitForWork, and DoWork runs
 * CopyAll, which reports to the sink. To stop, the owner raises the stop request, wakes the worker
 * and waits for its acknowledgement; the worker stays parked until it is resumed and then signals
 * idle. The pair lists, stores and modes have no lock, so they must be set while no copy runs.
 */
#include "storage/CopyWorker.h"

#include <algorithm>
#include <memory>
#include <new>

#include "foundation/AppMessageBox.h"
#include "platform/ThreadPriority.h"
#include "platform/WorkerWait.h"

namespace {

void SetDiskFileTime(const std::string& name, int64_t time) {
  // -1 stands for no known time and leaves the file's own time alone.
  if (time == -1) return;
  CFileStatus status;
  if (!CFile::GetStatus(name, status)) return;
  status.m_mtime = time;
  CFile::SetStatus(name, status);
}

// The stream reports a whole block written to a disk file whatever happened; the disk file below
// it tells the truth.
size_t WriteBlock(CAppFile& file, const void* buffer, size_t count) {
  if (file.GetSubfile() || file.IsResource()) return file.Write(buffer, count);
  return file.CFile::Write(buffer, count);
}

}  // namespace

// ---- events ---------------------------------------------------------------------------------

void CWorkerEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
  }
  // Notified after the lock is released, so a woken waiter does not run straight into a held
  // mutex.
  m_cv.notify_all();
}

void CWorkerEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = false;
}

void CWorkerEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The flag keeps the signal, so a Set that comes before the Wait is not lost, and a spurious
  // wake goes back to sleep.
  m_cv.wait(lock, [this] { return m_set; });
  if (m_autoReset) m_set = false;
}

// ---- the worker -----------------------------------------------------------------------------

CCopyWorker::CCopyWorker(CCopyProgressSink& sink) : m_sink(sink) {
  // Started in the body, when the events and flags the thread uses have been built.
  m_thread = std::thread([this] { WorkerThread(); });
}

CCopyWorker::~CCopyWorker() {
  // The caller blocks until the worker has ended: a question the worker asks meanwhile cannot be
  // shown and takes its default answer.
  platform::ScopedWaitForWorker waiting;
  Stop();
  // Raised only after Stop. If it were set before, an idle worker would end during Stop without
  // signalling idle again, and the second handshake would wait forever.
  m_bQuit = 1;
  WakeAndAwaitAcknowledge();
  m_thread.join();
}

void CCopyWorker::ClearPairs() {
  m_sources.clear();
  m_destinations.clear();
}

void CCopyWorker::AddPair(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return;
  m_sources.push_back(source);
  m_destinations.push_back(destination);
}

std::string CCopyWorker::GetErrorText() const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  return m_strError;
}

void CCopyWorker::SetErrorText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  m_strError = text;
}

// A start given during a running copy stays signalled, so CopyAll runs once more afterwards;
// several such starts count as one.
void CCopyWorker::StartWork() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_work.Set();
}

// Once the worker is idle, wakes it with a stop request and waits until it has seen it: it parks,
// or ends when it is told to quit.
void CCopyWorker::WakeAndAwaitAcknowledge() {
  platform::ScopedWaitForWorker waiting;
  // Takes the idle signal, which comes back only when the worker has left its park, so two
  // handshakes cannot overlap.
  m_idle.Wait();
  m_acknowledge.Reset();
  m_resume.Reset();
  // Raised before the work event, so that an idle worker woken by it finds the request at the top
  // of CopyAll and copies nothing.
  m_bStopRequest = 1;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_work.Set();
  }
  m_acknowledge.Wait();
}

void CCopyWorker::Stop() {
  WakeAndAwaitAcknowledge();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Drops a start still pending, or the wake signal a busy worker never took, before the resume;
    // otherwise the worker would start copying as soon as it left the park.
    m_work.Reset();
  }
  m_resume.Set();
}

int CCopyWorker::WorkerThread() {
  for (;;) {
    WaitForWork();
    if (m_bQuit) {
      m_acknowledge.Set();
      return 1;
    }
    DoWork();
  }
}

void CCopyWorker::WaitForWork() {
  if (m_bStopRequest) {
    m_idle.Reset();
    m_bStopRequest = 0;
    m_acknowledge.Set();
    m_resume.Wait();
    m_idle.Set();
  }
  // The error flag lasts only until the worker waits again, so a sink that needs it should read it
  // within CopyFailed.
  if (m_bError) m_bError = 0;
  m_work.Wait();
}

void CCopyWorker::DoWork() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_work.Reset();
  }
  // Copies run below normal priority; a worker thread of its own, so the interface keeps its own.
  platform::ScopedThreadPriority priority(platform::kThreadPriorityBelowNormal);
  CopyAll();
}

void CCopyWorker::ReportError() {
  m_bError = 1;
  m_sink.CopyFailed();
}

int CCopyWorker::CopyAll() {
  if (m_bStopRequest) return 0;
  if (m_sources.empty()) {
    m_sink.CopyDone();
    return 1;
  }
  // An exception leaving the thread function would end the program, so a failed allocation comes
  // back as null and is reported.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) {
    ReportError();
    return 0;
  }
  CAppFile source;
  CAppFile destination;
  source.SetMode(m_nSourceMode);
  destination.SetMode(m_nDestinationMode);
  // Callers can fill the two lists directly, so their lengths may differ; names without a partner
  // are ignored.
  const size_t pairs = std::min(m_sources.size(), m_destinations.size());
  CPmtFile* destinationStore = m_pDestinationStore ? m_pDestinationStore : m_pSourceStore;

  for (size_t i = 0; i < pairs; ++i) {
    const std::string& from = m_sources[i];
    const std::string& to = m_destinations[i];
    if (!source.OpenInCourse(m_pSourceStore, from, CFile::modeRead) || m_bStopRequest) {
      SetErrorText(FormatMessageText("Source file \n%s\n can't be opened.", from.c_str()));
      ReportError();
      return 0;
    }
    const int64_t time = source.GetModificationTime();
    if (!destination.OpenInCourse(destinationStore, to, CFile::modeCreate | CFile::modeWrite) || m_bStopRequest) {
      SetErrorText(FormatMessageText("Destination file \n%s\n can't be created.", to.c_str()));
      ReportError();
      return 0;
    }
    if (!m_bHideNames) m_sink.ShowName(from);
    m_sink.SetCurrentProgress(0);

    const uint64_t length = source.GetLength();
    uint64_t remaining = length;
    size_t block = static_cast<size_t>(std::min<uint64_t>(kBufferSize, length));
    // A 300000-byte file goes in blocks of 128000, 128000 and 44000 and shows 0, 42 and 85 percent
    // before the final 100. An empty file skips the loop, and with it the division by its length.
    while (remaining > 0) {
      try {
        // A block is never larger than what remains, so a short read means the source gave less
        // than its stated length.
        if (source.Read(buffer.get(), block) < block) {
          m_sink.Beep();
          SetErrorText("Can't read correct number of bytes from source.");
          ReportError();
          return 0;
        }
        if (WriteBlock(destination, buffer.get(), block) < block) {
          SetErrorText("Can't write correct number of bytes to destination.");
          ReportError();
          return 0;
        }
        // Taken before this block comes off, so the bar trails by one block.
        m_sink.SetCurrentProgress(
            static_cast<int>(100.0 * (1.0 - static_cast<double>(remaining) / static_cast<double>(length))));
      } catch (const CFileException&) {
        source.Close();
        destination.Close();
        ReportError();
        return 0;
      }
      // A stop takes effect between blocks and reaches the sink as CopyFailed, not CopyDone.
      if (m_bError || m_bStopRequest) {
        ReportError();
        return 0;
      }
      remaining -= block;
      if (remaining < block) block = static_cast<size_t>(remaining);
    }

    m_sink.ShowName(std::string());
    m_sink.SetCurrentProgress(100);
    // Counts finished pairs: with three pairs the bar shows 33, 66 and 100.
    m_sink.SetTotalProgress(static_cast<int>(100 * (i + 1) / pairs));
    source.Close();
    if (m_nDestinationMode == CAppFile::kDisk) {
      destination.Close();
      // Set after Close, because writing out the last data would stamp the file with the current
      // time again. In the other modes the time goes through the open file, so there it is set
      // before Close.
      SetDiskFileTime(to, time);
    } else {
      destination.SetModificationTime(time);
      destination.Close();
    }
  }
  m_sink.SetTotalProgress(100);
  m_sink.CopyDone();
  return 1;
}
