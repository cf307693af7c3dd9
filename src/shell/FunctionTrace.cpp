#include "shell/FunctionTrace.h"

std::string CFunctionTrace::Text(const std::string& name, const char* suffix) {
  std::string text = name + suffix;
  if (text.size() > 256) text.resize(256);
  return text;
}

// Sent as they stand: the monitor shows the handler's name, not a typed value around it.
CFunctionTrace::CFunctionTrace(const char* name)
    : m_bracket(m_trace, Text(name ? name : "", ": Entered"), Text(name ? name : "", ": Exited")) {}
