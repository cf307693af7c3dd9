/*
 * Collects the lines of a button block in a record and stores that record as chunk variables. Line
 * takes one field line at a time and returns an empty string or what is wrong with it; Write comes
 * after the lines and after the action has been stored, since a caption not given is looked up by
 * the action id in the chunk.
 */
#include "coursebuilder/ButtonBlock.h"

#include "richtext/TrackingButtonLook.h"
#include "storage/Action.h"

namespace coursebuilder {

// Needs at least one word, the keyword. The argument count is checked before number or words is
// indexed.
std::string ButtonBlock::Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number) {
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  auto expect = [&](size_t n, const char* usage) { return args == n ? std::string() : std::string("expected: ") + usage; };
  std::string error;
  if (k == "place") {
    if (!(error = expect(4, "place X Y WIDTH HEIGHT")).empty()) return error;
    m_record.m_nX = number(1);
    m_record.m_nY = number(2);
    m_record.m_nWidth = number(3);
    m_record.m_nHeight = number(4);
  } else if (k == "caption") {
    if (!(error = expect(1, "caption TEXT")).empty()) return error;
    m_record.m_strCaption = words[1];
    // Kept apart from the text, so that an empty caption written in the description stays empty
    // instead of being replaced by the action's.
    m_bCaptionGiven = true;
  } else if (k == "border") {
    if (!(error = expect(1, "border N")).empty()) return error;
    m_record.m_nBorder = number(1);
  } else if (k == "show-in-reader") {
    if (!(error = expect(1, "show-in-reader N")).empty()) return error;
    m_record.m_bShowInReader = number(1);
    if (m_record.m_bShowInReader != 0 && m_record.m_bShowInReader != 1) return "show-in-reader is 0 or 1";
  } else if (k == "face") {
    if (!(error = expect(1, "face FILE")).empty()) return error;
    m_record.m_strFaceImage = words[1];
  } else if (k == "tool-tip") {
    if (!(error = expect(1, "tool-tip TEXT")).empty()) return error;
    m_record.m_strToolTip = words[1];
  } else {
    return "unknown line \"" + k +
           "\" in a button (expected place, caption, border, show-in-reader, face, tool-tip, wide-caption, action or "
           "end)";
  }
  return {};
}

void ButtonBlock::Write(CDataChunk& chunk) const {
  // The derived caption goes into a copy; m_record stays as the lines left it, and another Write
  // looks the caption up afresh.
  FunctionButtonRecord record = m_record;
  if (!m_bCaptionGiven) {
    // The action block has written its id by the time the button is stored.
    int32_t actionId = -2;
    chunk.GetInt(kActionVarFunction, actionId);
    record.m_strCaption = trackbutton::CaptionForActionId(actionId);
  }
  record.Save(chunk);
}

}  // namespace coursebuilder
