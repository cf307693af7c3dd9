#pragma once
// The media library's pipelines report each stream they find ("pad-added") from their own
// threads, while holding their queues' stream locks, and the library joins the stream's output to
// the pipeline and sets it going from inside that report. The library's own call that sets a new
// file also seeks the pipeline twice right after setting it going; a seek that reaches the output
// in that moment holds the output's state lock and waits for the queue's stream lock, while the
// reporting thread waits for the output's state lock: neither ever goes on, and the program hangs
// (seen on a busy machine, about once in a few thousand clips opened). The gate holds every such
// report while a file is being set, so the seeks find no output joined yet and pass at once; the
// reports then go on. A report from the thread that closed the gate is never held, and none is
// held longer than a limit.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace media {

class StreamReportGate {
 public:
  // Closed by the calling thread until as many Open calls.
  void Close();
  void Open();
  // Returns at once on the thread that closed the gate or while it is open; else when it opens
  // (true) or after limit (false).
  bool Pass(std::chrono::milliseconds limit);

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened;
  int m_depth = 0;
  std::thread::id m_closer;
};

// The gate every stream report of the media library passes. Installed once the library has
// started (the first player is made): false where the library's element type or its signal
// cannot be found, and then nothing is held.
StreamReportGate& MediaStreamReportGate();
bool InstallMediaStreamReportGate();

// Holds the stream reports for as long as it lives (around setting a player's file).
class StreamReportsHeld {
 public:
  StreamReportsHeld() { MediaStreamReportGate().Close(); }
  ~StreamReportsHeld() { MediaStreamReportGate().Open(); }
  StreamReportsHeld(const StreamReportsHeld&) = delete;
  StreamReportsHeld& operator=(const StreamReportsHeld&) = delete;
};

}  // namespace media
