/*
 * Sends debugging texts as datagrams to a monitor on a Unix-domain socket. A trace takes the
 * mutex, searches for the monitor, writes its text into the shared m_text and lets SendLocked
 * frame and send it. A failed search sets m_silent, after which traces return 0 before formatting
 * until LookAgain clears it. Methods ending in Locked expect the caller to hold the mutex; it is
 * not recursive, so code holding it must not call a method that locks. The free functions and
 * CTraceBracket build on the public methods.
 */
#include "foundation/TraceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/ByteReader.h"

namespace {

// The endpoint named by the environment, when it is a socket of this user. Traces may carry
// course content; they never go to a socket that another user planted.
bool MonitorAddress(sockaddr_un& address) {
  const char* path = std::getenv("CORVANE_TRACE_MONITOR");
  if (path == nullptr || *path == '\0') return false;
  size_t length = std::strlen(path);
  // The path needs room for its terminating zero, so one that exactly fills sun_path is refused
  // rather than cut to a different name.
  if (length >= sizeof address.sun_path) return false;
  struct stat st;
  // lstat looks at the path itself, so a symbolic link is refused even when it points to a socket
  // of this user.
  if (::lstat(path, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path, length + 1);
  return true;
}

// Copies at most size - 1 characters and always terminates.
void CopyBounded(char* out, size_t size, const char* text) {
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  // The size must be at least 1, because size - 1 would wrap around for 0. With size 4, "hello"
  // becomes "hel".
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

// The byte count starts at 1 because an empty text still carries its zero. The key fields are
// absent from the list; ClearKeys sets them before anything can read them.
CTraceChannel::CTraceChannel() : m_text{}, m_copyData{0, 1, m_text}, m_monitor(-1), m_silent(0), m_searches(0) {
  ClearKeys();
}

CTraceChannel::~CTraceChannel() {
  std::lock_guard<std::mutex> lock(m_mutex);
  CloseMonitorLocked();
}

void CTraceChannel::CloseMonitorLocked() {
  if (m_monitor >= 0) ::close(m_monitor);
  // Resetting to -1 makes a second call do nothing, so a descriptor number that has since been
  // reused is not closed by mistake.
  m_monitor = -1;
}

int CTraceChannel::FindMonitor() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return FindMonitorLocked();
}

int CTraceChannel::FindMonitorLocked() {
  // This test precedes the counter, so calls on a silent channel do not raise SearchCount.
  if (m_silent) return 0;
  ++m_searches;
  // The endpoint found last time is not trusted: the monitor may have gone or been replaced.
  CloseMonitorLocked();
  sockaddr_un address;
  if (MonitorAddress(address)) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      // Connecting is the test for a living monitor: a socket file left behind by a finished
      // process still passes the checks on the path but refuses the connection. It also fixes the
      // destination, so send needs no address.
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // From here m_monitor owns the descriptor, and CloseMonitorLocked releases it at the next
        // search or on destruction.
        m_monitor = fd;
        return 1;
      }
      ::close(fd);
    }
  }
  // Reached when the address is refused, when no socket can be made and when connecting fails.
  m_silent = 1;
  return 0;
}

// Does not search: it sends whatever m_text holds to the socket of the last search, and gives 0
// when there is none.
int CTraceChannel::Send() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return SendLocked();
}

int CTraceChannel::SendLocked() {
  m_copyData.dataWord = 0;
  // "abc" counts as 4 with its zero, which makes a record of 4 + 4 + 4 = 12 bytes.
  m_copyData.byteCount = static_cast<uint32_t>(std::strlen(m_text) + 1);
  m_copyData.bytes = m_text;
  if (m_monitor < 0) return 0;
  corvane::ByteWriter record;
  record.u32le(m_copyData.dataWord);
  record.u32le(m_copyData.byteCount);
  // The explicit length carries the terminating zero into the record; a view built from the
  // pointer alone would stop before it.
  record.bytes(std::string_view(m_copyData.bytes, m_copyData.byteCount));
  const std::string& data = record.str();
  // Like the message it stands for, the send waits while the monitor's queue is full.
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a broken connection into an error result instead of a SIGPIPE that could
    // end the process. A send interrupted by a signal is repeated.
    sent = ::send(m_monitor, data.data(), data.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A failed send gives 0 but does not silence the channel; that is left to the next search.
  return sent == static_cast<ssize_t>(data.size()) ? 1 : 0;
}

int CTraceChannel::FormatAndSendLocked(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Longer results are cut to 259 characters and still terminated, which the strlen in SendLocked
  // relies on.
  std::vsnprintf(m_text, sizeof m_text, format, args);
  va_end(args);
  return SendLocked();
}

int CTraceChannel::AddKey(int32_t key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The full test comes before the duplicate test, so a full filter answers 0 even for a key it
  // already holds.
  if (m_keyCount >= kMaxKeys) return 0;
  for (int i = 0; i < m_keyCount; ++i)
    if (m_keys[i] == key) return 1;
  m_keys[m_keyCount++] = key;
  return 1;
}

void CTraceChannel::RemoveKey(int32_t key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int i = 0; i < m_keyCount; ++i) {
    if (m_keys[i] != key) continue;
    // Later keys move down to keep the used part free of gaps: removing 7 from 5, 7, 9 leaves 5,
    // 9. One match is enough, since AddKey admits no duplicates.
    for (int j = i; j + 1 < m_keyCount; ++j) m_keys[j] = m_keys[j + 1];
    m_keys[--m_keyCount] = 0;
    return;
  }
}

void CTraceChannel::ClearKeys() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_keyCount = 0;
  for (int32_t& k : m_keys) k = 0;
}

int CTraceChannel::HasKey(int32_t key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The count bounds the search, so the zeros in unused places are not taken for a key 0.
  for (int i = 0; i < m_keyCount; ++i)
    if (m_keys[i] == key) return 1;
  return 0;
}

void CTraceChannel::LookAgain() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Nothing is searched here; the next trace or FindMonitor does that.
  m_silent = 0;
}

unsigned CTraceChannel::SearchCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_searches;
}

bool CTraceChannel::IsSilent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_silent != 0;
}

// The search comes first in every typed trace, so that a silent channel formats nothing.
#define CORVANE_TYPED_TRACE(...)                       \
  std::lock_guard<std::mutex> lock(m_mutex);           \
  if (!FindMonitorLocked()) return 0;                  \
  return FormatAndSendLocked(__VA_ARGS__)

// The macro forms the whole body, including the returns. Its lock lasts until the send is done, so
// another thread cannot overwrite m_text in between.
int CTraceChannel::TraceInt(int value) { CORVANE_TYPED_TRACE("int(%d)", value); }
int CTraceChannel::TraceInt(const char* label, int value) { CORVANE_TYPED_TRACE("%s %d", label, value); }
int CTraceChannel::TraceUInt(unsigned int value) { CORVANE_TYPED_TRACE("UINT(%u)", value); }
int CTraceChannel::TraceUInt(const char* label, unsigned int value) { CORVANE_TYPED_TRACE("%s %u", label, value); }
int CTraceChannel::TraceText(const char* text) { CORVANE_TYPED_TRACE("_TCHAR[](%s)", text ? text : ""); }
int CTraceChannel::TraceText(const char* label, const char* text) {
  // Label and text are joined without a blank, unlike in the other labelled traces, so a label has
  // to bring its own separator: "Name: " and "page" give "Name: page".
  CORVANE_TYPED_TRACE("%s%s", label ? label : "", text ? text : "");
}
int CTraceChannel::TraceLong(long value) { CORVANE_TYPED_TRACE("long(%ld)", value); }
int CTraceChannel::TraceLong(const char* label, long value) { CORVANE_TYPED_TRACE("%s %ld", label, value); }
int CTraceChannel::TraceDouble(double value) { CORVANE_TYPED_TRACE("double(%f)", value); }
int CTraceChannel::TraceDouble(const char* label, double value) { CORVANE_TYPED_TRACE("%s %f", label, value); }
int CTraceChannel::TraceChar(char value) { CORVANE_TYPED_TRACE("_TCHAR(%c)", value); }
int CTraceChannel::TraceChar(const char* label, char value) { CORVANE_TYPED_TRACE("%s %c", label, value); }
int CTraceChannel::TraceString(const std::string& value) { CORVANE_TYPED_TRACE("CString(%s)", value.c_str()); }
int CTraceChannel::TraceRect(int left, int top, int right, int bottom) {
  CORVANE_TYPED_TRACE("CRect(%d,%d,%d,%d)", left, top, right, bottom);
}
int CTraceChannel::TraceRect(const char* label, int left, int top, int right, int bottom) {
  CORVANE_TYPED_TRACE("CRect(%s %d,%d,%d,%d)", label, left, top, right, bottom);
}
int CTraceChannel::TracePoint(int x, int y) { CORVANE_TYPED_TRACE("CPoint(%d,%d)", x, y); }
int CTraceChannel::TracePoint(const char* label, int x, int y) { CORVANE_TYPED_TRACE("CPoint(%s %d,%d)", label, x, y); }
int CTraceChannel::TraceWindow(const void* window) {
  // The handle is printed as a signed decimal number and is not dereferenced.
  CORVANE_TYPED_TRACE("HWND(%ld)", static_cast<long>(reinterpret_cast<intptr_t>(window)));
}
int CTraceChannel::TraceWindow(const char* label, const void* window) {
  CORVANE_TYPED_TRACE("%s %ld", label, static_cast<long>(reinterpret_cast<intptr_t>(window)));
}
int CTraceChannel::TracePointer(const void* pointer) {
  CORVANE_TYPED_TRACE("void *(%ld)", static_cast<long>(reinterpret_cast<intptr_t>(pointer)));
}
int CTraceChannel::TracePointer(const char* label, const void* pointer) {
  CORVANE_TYPED_TRACE("%s %ld", label, static_cast<long>(reinterpret_cast<intptr_t>(pointer)));
}
#undef CORVANE_TYPED_TRACE

int CTraceChannel::SendText(const char* text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!FindMonitorLocked()) return 0;
  // Copied, not formatted, so percent signs in the text arrive unchanged.
  CopyBounded(m_text, sizeof m_text, text);
  return SendLocked();
}

// The text ends at the first zero character, even if the string goes on behind it.
int CTraceChannel::SendString(const std::string& text) { return SendText(text.c_str()); }

int CTraceChannel::TraceMessageName(uint32_t message) {
  if (const char* name = WindowMessageName(message)) return TraceText(name);
  char unknown[16];
  // Five characters, at most eight hex digits and the zero need 14 bytes. Small numbers are padded
  // to four digits.
  std::snprintf(unknown, sizeof unknown, "WM_? %04X", message);
  return TraceText(unknown);
}

CTraceChannel& GlobalTraceChannel() {
  // Never destroyed: static objects of other modules may still trace while the run ends.
  static CTraceChannel* channel = new CTraceChannel;
  return *channel;
}

int CTraceChannel::TraceV(const char* format, va_list args) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!FindMonitorLocked()) return 0;
  // This uses up args, so a caller that needs the list again must copy it beforehand.
  if (format) std::vsnprintf(m_text, sizeof m_text, format, args);
  else m_text[0] = '\0';  // no format traces an empty line
  return SendLocked();
}

int CTraceChannel::TraceKeyV(int32_t key, const char* format, va_list args) {
  // HasKey has released the mutex by the time TraceV takes it; holding it across both calls would
  // deadlock.
  if (!HasKey(key)) return 0;
  return TraceV(format, args);
}

int Trace(CTraceChannel& channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is kept in a variable because va_end has to run before the return.
  int result = channel.TraceV(format, args);
  va_end(args);
  return result;
}

int Trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = GlobalTraceChannel().TraceV(format, args);
  va_end(args);
  return result;
}

int TraceKey(CTraceChannel& channel, int32_t key, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = channel.TraceKeyV(key, format, args);
  va_end(args);
  return result;
}

int TraceKey(int32_t key, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = GlobalTraceChannel().TraceKeyV(key, format, args);
  va_end(args);
  return result;
}

void NullTrace(const char*) {}

void NullTraceException(const std::exception& error) {
  char message[256];
  // Messages of 256 characters or more are cut to 255.
  CopyBounded(message, sizeof message, error.what());
  NullTrace(message);
}

// The texts are formatted by the channel only when a monitor listens: brackets sit in code that
// runs many times for every page loaded.
CTraceBracket::CTraceBracket(const char* name, CTraceChannel& channel)
    : m_channel(channel), m_name(name ? name : "") {
  // The name is passed as an argument and not as the format, so a percent sign in it is harmless.
  Trace(m_channel, "-[ %s", m_name);
}

CTraceBracket::CTraceBracket(CTraceChannel& channel, const std::string& enter, std::string exit)
    : m_channel(channel), m_exit(std::move(exit)) {
  // m_name keeps its null default here, which tells the destructor to send m_exit.
  m_channel.SendString(enter);
}

CTraceBracket::~CTraceBracket() {
  // A named bracket has a non-null m_name even when built from a null name, because the
  // constructor puts an empty text in its place.
  if (m_name)
    Trace(m_channel, "]- %s", m_name);
  else
    m_channel.SendString(m_exit);
}
