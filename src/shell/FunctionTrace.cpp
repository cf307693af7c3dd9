#include "shell/FunctionTrace.h"

std::string CFunctionTrace::Text(const std::string& name, const char* suffix) {
  std::string text = name + suffix;
  if (text.size() > 256) text.resize(256);
  return text;
}

CFunctionTrace::CFunctionTrace(const char* name) : m_name(name ? name : "") {
  m_trace.TraceText(Text(m_name, ": Entered").c_str());
}

CFunctionTrace::~CFunctionTrace() { m_trace.TraceText(Text(m_name, ": Exited").c_str()); }
