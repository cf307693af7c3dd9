/*
 * Builds the text of each notice and shows it through the application message box, each with its
 * own message number. The media error functions treat code 0 as success and show nothing.
 */
#include "foundation/Notices.h"

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"

namespace {
MciErrorTextSource g_source;

constexpr size_t kMaxMciErrorText = 128;

std::string ErrorText(uint32_t code) {
  // No installed source and a source that returns an empty text both end in the general text
  // below.
  std::string text = g_source ? g_source(code) : std::string();
  if (text.empty()) text = FormatText("Media device error %u.", code);
  if (text.size() > kMaxMciErrorText) text.resize(kMaxMciErrorText);
  return text;
}
}  // namespace

void SetMciErrorTextSource(MciErrorTextSource source) { g_source = std::move(source); }

int ShowMciError(uint32_t code) {
  if (code == 0) return 0;
  AppMessageBoxStr(106401, ErrorText(code), platform::kMbOk);
  return 1;
}

int ShowMciErrorWithPrefix(const char* prefix, uint32_t code) {
  if (code == 0) return 0;
  // The 128-character limit was applied to the error text alone; the prefix comes on top of it.
  AppMessageBoxStr(106402, std::string(prefix ? prefix : "") + ": " + ErrorText(code), platform::kMbOk);
  return 1;
}

void NotImplemented() { AppMessageBox(106403, "Not Implemented", platform::kMbIconStop); }
