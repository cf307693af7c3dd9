#pragma once
// The copying behind the copy-progress dialog. A worker thread copies a list of (source,
// destination) pairs from one store to another through CAppFile, so that either side can be a disk
// file or a sub-file of a course, block by block, and reports to a sink. The sink is called on the
// worker thread: a window behind it must hand each report on to its own thread (a queued call)
// and never touch a widget from there.
//
// The owner and the worker meet through four auto-reset events (work, acknowledge, idle,
// resume), a mutex held only around setting and resetting the work event, and three flags (quit,
// stop request, error).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/AppFile.h"

class CCopyProgressSink {
 public:
  virtual ~CCopyProgressSink() = default;
  // The name being copied; "" empties the field.
  virtual void ShowName(const std::string& name) = 0;
  virtual void SetCurrentProgress(int percent) = 0;
  virtual void SetTotalProgress(int percent) = 0;
  // A short read: the stop sound.
  virtual void Beep() = 0;
  // Every pair was copied.
  virtual void CopyDone() = 0;
  // A copy failed; the error text (empty after a file exception) is set before this call.
  virtual void CopyFailed() = 0;
};

// An event as the worker's protocol uses it: Set signals, Wait returns once it is signalled and,
// for an auto-reset event, takes the signal away again.
class CWorkerEvent {
 public:
  CWorkerEvent(bool autoReset, bool initiallySet) : m_autoReset(autoReset), m_set(initiallySet) {}
  void Set();
  void Reset();
  void Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  const bool m_autoReset;
  bool m_set;
};

class CCopyWorker {
 public:
  static constexpr size_t kBufferSize = 128000;

  // Starts the worker thread, which waits for work.
  explicit CCopyWorker(CCopyProgressSink& sink);
  // Parks the worker and ends its thread.
  ~CCopyWorker();
  CCopyWorker(const CCopyWorker&) = delete;
  CCopyWorker& operator=(const CCopyWorker&) = delete;

  // The job; set before StartWork.
  void ClearPairs();
  // Appends the pair when both names are non-empty; otherwise nothing.
  void AddPair(const std::string& source, const std::string& destination);
  // The two name lists, index for index; a caller may also fill them directly.
  std::vector<std::string>& Sources() { return m_sources; }
  std::vector<std::string>& Destinations() { return m_destinations; }
  const std::vector<std::string>& Sources() const { return m_sources; }
  const std::vector<std::string>& Destinations() const { return m_destinations; }
  // The course files of the two sides; none for disk files. No destination store at copy time
  // means the source store.
  void SetStores(CPmtFile* source, CPmtFile* destination) {
    m_pSourceStore = source;
    m_pDestinationStore = destination;
  }
  // CAppFile modes of the two sides (-1 until set).
  void SetModes(int source, int destination) {
    m_nSourceMode = source;
    m_nDestinationMode = destination;
  }
  int GetSourceMode() const { return m_nSourceMode; }
  int GetDestinationMode() const { return m_nDestinationMode; }
  // Leaves the name field empty.
  void SetHideNames(int hide) { m_bHideNames = hide; }

  // Wakes the worker to run CopyAll.
  void StartWork();
  // Parks the worker between copies: a running copy ends at its next check.
  void Stop();
  // Copies every pair on the calling thread; 1 when all were copied. Pairs copied before a
  // failing one stay copied.
  int CopyAll();

  std::string GetErrorText() const;
  int GetErrorFlag() const { return m_bError.load(); }

 private:
  void WakeAndAwaitAcknowledge();
  int WorkerThread();
  void WaitForWork();
  void DoWork();
  void ReportError();
  void SetErrorText(const std::string& text);

  CCopyProgressSink& m_sink;
  std::vector<std::string> m_sources;
  std::vector<std::string> m_destinations;
  CPmtFile* m_pSourceStore = nullptr;
  CPmtFile* m_pDestinationStore = nullptr;
  int m_nSourceMode = -1;
  int m_nDestinationMode = -1;
  int m_bHideNames = 0;

  mutable std::mutex m_errorMutex;
  std::string m_strError;

  std::atomic<int> m_bQuit{0};
  std::atomic<int> m_bStopRequest{0};
  std::atomic<int> m_bError{0};
  std::mutex m_lock;
  CWorkerEvent m_work{true, false};
  CWorkerEvent m_acknowledge{true, false};
  CWorkerEvent m_idle{true, true};
  CWorkerEvent m_resume{true, false};
  std::thread m_thread;
};
