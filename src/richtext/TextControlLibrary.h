#pragma once
// The loader of the external text-control library and its tools library. No such library exists
// for this system, so every question finds it absent: version 0, error code 0xFFFF, and every
// control it would make is 0. The editing kit (richtext/qt/Ter.h) is the text control in use.
#include <cstdint>
#include <string_view>

#include "foundation/Rect.h"

namespace richtext {

class CTextControlLibrary {
 public:
  static constexpr uint16_t kNoErrorCode = 0xFFFF;
  static constexpr const char* kControlLibrary = "TX32.DLL";
  static constexpr const char* kToolsLibrary = "TXTLS32.DLL";

  // The one loader of the process.
  static CTextControlLibrary& Global();

  // The low 16 bits of the control library's version; 0 when it is missing.
  uint16_t GetVersion();
  // The library's last error code; 0xFFFF when it offers none.
  uint16_t GetErrorCode();
  // The tools library's version; 0 when it is missing.
  uint16_t GetToolsVersion();
  // The window handle of a new text control, ruler or button bar; 0 when the library cannot make
  // one.
  uintptr_t CreateTextControl(uintptr_t parent, int32_t id, const CRect& rect);
  uintptr_t CreateRulerControl(uintptr_t parent, int32_t id, const CRect& rect);
  uintptr_t CreateButtonBarControl(uintptr_t parent, int32_t id, const CRect& rect);

  // Whether a library was found (each is looked for once, on first use).
  bool HasControlLibrary();
  bool HasToolsLibrary();

 private:
  // An entry point of a library; null when the library or the entry is missing.
  void* Entry(bool tools, std::string_view name);

  bool m_looked[2] = {false, false};
  void* m_module[2] = {nullptr, nullptr};
};

}  // namespace richtext
