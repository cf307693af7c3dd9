/*
 * Splits, joins and cuts byte strings for list rows and tree paths. SplitTreePath builds on
 * SplitRowText and drops the empty parts afterwards, so both find separators in the same way.
 */
#include "foundation/ControlText.h"

std::vector<std::string> SplitRowText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // With "a|" the position reaches 2, the size, after the first part, so no empty last part is
  // added.
  while (pos < text.size()) {
    const size_t end = text.find(separator, pos);
    if (end == std::string::npos) {
      parts.push_back(text.substr(pos));
      break;
    }
    parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::vector<std::string> SplitTreePath(const std::string& path, char separator) {
  std::vector<std::string> parts;
  for (std::string& part : SplitRowText(path, separator))
    if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

std::string JoinPathTail(const std::vector<std::string>& labels, char separator, size_t levels) {
  // The comparison comes first because the unsigned subtraction would wrap with fewer labels than
  // levels.
  const size_t first = labels.size() > levels ? labels.size() - levels : 0;
  std::string out;
  for (size_t i = first; i < labels.size(); ++i) {
    if (i > first && separator != '\0') out += separator;
    out += labels[i];
  }
  return out;
}

std::string CutText(const std::string& text, size_t limit) {
  return text.size() > limit ? text.substr(0, limit) : text;
}
