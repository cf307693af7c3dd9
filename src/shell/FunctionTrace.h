#pragma once
// A scope that brackets a handler in the trace: "<name>: Entered" when it begins and
// "<name>: Exited" on every way out.
#include <string>

#include "foundation/TraceChannel.h"

class CFunctionTrace {
 public:
  explicit CFunctionTrace(const char* name);
  CFunctionTrace(const CFunctionTrace&) = delete;
  CFunctionTrace& operator=(const CFunctionTrace&) = delete;

  // The text sent for name and suffix, cut to what one trace text holds (256 characters).
  static std::string Text(const std::string& name, const char* suffix);

 private:
  // A channel of its own, made before the bracket and closed after it: each tracer searches for
  // the monitor anew.
  CTraceChannel m_trace;
  CTraceBracket m_bracket;
};
