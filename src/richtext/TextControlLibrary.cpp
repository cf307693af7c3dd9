#include "richtext/TextControlLibrary.h"

namespace richtext {

CTextControlLibrary& CTextControlLibrary::Global() {
  static CTextControlLibrary library;
  return library;
}

void* CTextControlLibrary::Entry(bool tools, std::string_view name) {
  (void)name;
  const int which = tools ? 1 : 0;
  // The libraries are Windows modules and this system loads none, so each stays missing after
  // its one look and no entry point is ever found.
  m_looked[which] = true;
  return m_module[which];
}

bool CTextControlLibrary::HasControlLibrary() { return Entry(false, {}) != nullptr; }

bool CTextControlLibrary::HasToolsLibrary() { return Entry(true, {}) != nullptr; }

// Without the entry points every answer is the one for a missing library.
uint16_t CTextControlLibrary::GetVersion() { return Entry(false, "TXGetVersion") ? 1 : 0; }

uint16_t CTextControlLibrary::GetErrorCode() {
  if (Entry(false, "TXGetErrorCode") == nullptr && Entry(false, "GetErrorCode") == nullptr) return kNoErrorCode;
  return 0;
}

uint16_t CTextControlLibrary::GetToolsVersion() { return Entry(true, "TXToolsGetVersion") ? 1 : 0; }

uintptr_t CTextControlLibrary::CreateTextControl(uintptr_t parent, int32_t id, const CRect& rect) {
  (void)parent, (void)id, (void)rect;
  return Entry(false, "CreateTextControl") ? 1 : 0;
}

uintptr_t CTextControlLibrary::CreateRulerControl(uintptr_t parent, int32_t id, const CRect& rect) {
  (void)parent, (void)id, (void)rect;
  return Entry(true, "CreateRulerControl") ? 1 : 0;
}

uintptr_t CTextControlLibrary::CreateButtonBarControl(uintptr_t parent, int32_t id, const CRect& rect) {
  (void)parent, (void)id, (void)rect;
  return Entry(true, "CreateButtonBarControl") ? 1 : 0;
}

}  // namespace richtext
