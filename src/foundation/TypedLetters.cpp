/*
 * Converts typed UTF-8 text to the code page used for recording and lets the user decide about
 * letters that do not survive unchanged. RecordedTextLine shapes one entry for the lists that
 * ConfirmRecordedLetters puts into its messages.
 */
#include "foundation/TypedLetters.h"

#include "foundation/AppMessageBox.h"
#include "platform/Codepage.h"

namespace {

constexpr uint32_t kMsgLettersLost = 184001;
constexpr uint32_t kMsgLettersReplaced = 184002;

}  // namespace

RecordedText RecordTypedText(std::string_view utf8) {
  RecordedText recorded;
  recorded.text = platform::Utf8ToCp1252Readable(utf8, recorded.replaced, recorded.lost);
  return recorded;
}

std::string RecordedTextLine(const std::string& name, const std::string& recorded) {
  // The leading line break lets entries be joined without a separator and follow directly after
  // the colon in the messages.
  return "\n" + name + ": \"" + recorded + "\"";
}

bool ConfirmRecordedLetters(const std::string& lostLines, const std::string& replacedLines) {
  // Lost letters end the matter at once: the user gets no choice to go on, and replaced letters
  // are not mentioned in that round.
  if (!lostLines.empty()) {
    AppMessageBoxF(kMsgLettersLost, platform::kMbOk | platform::kMbIconExclamation,
                   "Some letters you typed cannot be recorded in the results; they would read as "
                   "\"?\":%s\n\nPlease type them with other letters.",
                   lostLines.c_str());
    return false;
  }
  if (replacedLines.empty()) return true;
  const int answer = AppMessageBoxF(
      kMsgLettersReplaced, platform::kMbOkCancel | platform::kMbIconExclamation,
      "Some letters you typed cannot be recorded in the results as they are. They will be "
      "recorded as the nearest letters:%s\n\nPress OK to go on, or Cancel to change what you typed.",
      replacedLines.c_str());
  // Any answer but OK counts as a refusal.
  return answer == platform::kIdOk;
}
