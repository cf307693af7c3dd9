#pragma once
// Entry and exit brackets of the course model's traced operations ("-[ name", "]- name").
#include "foundation/TraceChannel.h"

class PageTraceBracket {
 public:
  explicit PageTraceBracket(const char* name) : m_name(name) { Trace("-[ %s", m_name); }
  ~PageTraceBracket() { Trace("]- %s", m_name); }
  PageTraceBracket(const PageTraceBracket&) = delete;
  PageTraceBracket& operator=(const PageTraceBracket&) = delete;

 private:
  const char* m_name;
};
