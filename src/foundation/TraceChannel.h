#pragma once
// Debugging texts for an outside monitor program.
//
// The monitor is a local endpoint: a Unix-domain datagram socket whose path the environment
// variable CORVANE_TRACE_MONITOR names (owned by this user). Each text travels as one datagram:
// a data word (u32 little-endian, always 0), a byte count (u32 little-endian: the text's length
// plus its terminating zero) and the text's single-byte characters with that zero.
//
// A channel that once finds no monitor stays silent for the rest of its life, so a normal run
// pays for one search and nothing else; a monitor started later is not noticed by it. While a
// monitor runs, every trace searches again.
//
// Never pass a secret (a password, a password's check value) to any of these functions: the
// text leaves the process in the clear.
#include <cstdarg>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

class CTraceChannel {
 public:
  static constexpr int kTextSize = 260;  // 259 characters and the terminating zero
  static constexpr int kMaxKeys = 256;

  CTraceChannel();
  ~CTraceChannel();
  CTraceChannel(const CTraceChannel&) = delete;
  CTraceChannel& operator=(const CTraceChannel&) = delete;

  // 1 when a monitor listens at the named endpoint; the first failure makes the channel silent.
  int FindMonitor();
  // Lifts the silence: the next trace looks for the monitor again, as a new channel's first
  // does. For a monitor started (or named) after the channel gave up looking.
  void LookAgain();
  // Sends the current text to the monitor last found; 1 when the monitor took the whole
  // record, 0 when it did not.
  int Send();

  // The key filter of keyed traces.
  int AddKey(int32_t key);
  void RemoveKey(int32_t key);
  void ClearKeys();
  int HasKey(int32_t key) const;

  // Typed traces: each searches for the monitor, formats its value and sends it.
  int TraceInt(int value);
  int TraceInt(const char* label, int value);
  int TraceUInt(unsigned int value);
  int TraceUInt(const char* label, unsigned int value);
  int TraceText(const char* text);
  int TraceText(const char* label, const char* text);
  int TraceLong(long value);
  int TraceLong(const char* label, long value);
  int TraceDouble(double value);
  int TraceDouble(const char* label, double value);
  int TraceChar(char value);
  int TraceChar(const char* label, char value);
  int TraceString(const std::string& value);
  int TraceRect(int left, int top, int right, int bottom);
  int TraceRect(const char* label, int left, int top, int right, int bottom);
  int TracePoint(int x, int y);
  int TracePoint(const char* label, int x, int y);
  int TraceWindow(const void* window);
  int TraceWindow(const char* label, const void* window);
  int TracePointer(const void* pointer);
  int TracePointer(const char* label, const void* pointer);
  // The text unchanged (cut to 259 characters).
  int SendText(const char* text);
  int SendString(const std::string& text);

  // Traces the standard name of a window message number through TraceText ("WM_? 1234" for a
  // number without a name).
  int TraceMessageName(uint32_t message);

  // The bodies of Trace and TraceKey below.
  int TraceV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  int TraceKeyV(int32_t key, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

  // How many times this channel has looked for its monitor (diagnostics and tests).
  unsigned SearchCount() const;
  bool IsSilent() const;

 private:
  int FindMonitorLocked();
  int SendLocked();
  int FormatAndSendLocked(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void CloseMonitorLocked();

  mutable std::mutex m_mutex;
  char m_text[kTextSize];
  struct CopyData {
    uint32_t dataWord;
    uint32_t byteCount;
    const char* bytes;
  } m_copyData;
  int m_monitor;  // connected socket of the monitor last found, -1 for none
  int m_silent;
  int32_t m_keys[kMaxKeys];
  int m_keyCount;
  unsigned m_searches;
};

// The channel that every module traces through; it lives for the whole run.
CTraceChannel& GlobalTraceChannel();

// Formats into the channel's text and sends it; 0 without formatting when no monitor listens.
int Trace(CTraceChannel& channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
int Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As Trace, but only for a key in the channel's filter (tested before the search).
int TraceKey(CTraceChannel& channel, int32_t key, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int TraceKey(int32_t key, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Brackets a scope in the trace: one text when it begins and one on every way out (a return or
// an exception), so a monitor shows which traced operations nest in which.
class CTraceBracket {
 public:
  // "-[ name" on entry and "]- name" on exit, unchanged.
  explicit CTraceBracket(const char* name, CTraceChannel& channel = GlobalTraceChannel());
  // The two texts as given, unchanged.
  CTraceBracket(CTraceChannel& channel, const std::string& enter, std::string exit);
  ~CTraceBracket();
  CTraceBracket(const CTraceBracket&) = delete;
  CTraceBracket& operator=(const CTraceBracket&) = delete;

 private:
  CTraceChannel& m_channel;
  // The name of a named bracket (it outlives the bracket); null for one made of two texts.
  const char* m_name = nullptr;
  std::string m_exit;
};

// Sinks that discard their text (the internet transfers report here).
void NullTrace(const char* text);
void NullTraceException(const std::exception& error);

// The standard name of a window message number, or nullptr when the number has none.
const char* WindowMessageName(uint32_t message);
