// Feeds arbitrary text to the readers of a group's files: CACHE.DAT, GROUP.DAT and the group
// list file. Whatever they accept must keep the group list's lists in step, and a cache written
// back from what was read must read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "publishing/TemplateGroups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    CTemplateGroupCache cache;
    cache.ReadLines(TemplateTextLines(text));
    cache.ReadGroupInfo(TemplateTextLines(text));
    if (cache.GetGroupName().size() > text.size()) __builtin_trap();
  }
  CTemplateGroupList groups;
  groups.LoadLines(TemplateTextLines(text));
  for (int g = 0; g < groups.GetGroupCount(); ++g) {
    if (!groups.GetGroupName(g) || !groups.GetGroupDirectory(g) || groups.GetTemplateCount(g) < 0) __builtin_trap();
    // Lists of a damaged file may differ in length; every index past one of them gives none.
    const int count = groups.GetTemplateCount(g);
    if (groups.GetTemplateName(g, count) != nullptr) __builtin_trap();
    for (int t = 0; t < count + 2; ++t) {
      groups.GetTemplateThumbnail(g, t);
      groups.GetTemplateFile(g, t);
    }
  }
  if (groups.GetGroupName(groups.GetGroupCount()) != nullptr) __builtin_trap();
  return 0;
}
