/*
 * Computes tooltip and help keys as owner id x 10000 + control id, reads the tooltip text stored
 * under such a key, and fills and searches a zero-terminated table of help ids.
 */
#include "foundation/DialogKeys.h"

#include <algorithm>

#include "foundation/InterfaceText.h"

namespace ui {
namespace {
constexpr uint32_t kLastStandardButton = 6;
constexpr uint32_t kDialogIdFactor = 10000;
}  // namespace

uint32_t DialogToolTipKey(uint32_t templateId, uint32_t controlId) {
  if (controlId == 0) return 0;
  if (controlId <= kLastStandardButton) return controlId;
  return templateId * kDialogIdFactor + controlId;
}

uint32_t PageToolTipKey(uint32_t pageId, uint32_t controlId) { return pageId * kDialogIdFactor + controlId; }

std::string ReadToolTipText(uint32_t key) {
  if (key == 0) return {};
  std::string text = ReadInterfaceText(kToolTipsSection, key);
  if (text.size() > kInterfaceTextMax) text.resize(kInterfaceTextMax);
  return text;
}

uint32_t HelpContextId(uint32_t templateId, uint32_t controlId) { return templateId * kDialogIdFactor + controlId; }

void BuildHelpIdTable(uint32_t templateId, std::span<const uint32_t> childIds, HelpIdTable& table) {
  table.fill({});
  // The last slot is held back for the closing zeros: 300 children fill slots 0 to 254.
  const size_t used = std::min(childIds.size(), kHelpIdPairs - 1);
  for (size_t i = 0; i < used; ++i) table[i] = {childIds[i], HelpContextId(templateId, childIds[i])};
}

uint32_t LookUpHelpId(const HelpIdTable& table, uint32_t controlId) {
  for (const HelpIdPair& pair : table) {
    // Both fields must be 0 to end the search, since control 0 of dialog 207 has the context id
    // 2070000.
    if (pair.controlId == 0 && pair.contextId == 0) break;
    if (pair.controlId == controlId) return pair.contextId;
  }
  return 0;
}

}  // namespace ui
