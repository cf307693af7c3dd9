#pragma once
// The ids that key a dialog's per-control tooltips and help. Dialogs key their tooltips by
// dialog id x 10000 + control id, except the six standard buttons (ids 1 to 6: OK, Cancel,
// Abort, Retry, Ignore, Yes), whose texts all dialogs share; property pages key every control by
// page id x 10000 + control id. The texts themselves are interface texts of the section
// "ToolTips" (foundation/InterfaceText.h). Help context ids follow the dialogs' rule without the
// exception.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ui {

// The tooltip key of a dialog's control; 0 (no text) for control id 0.
uint32_t DialogToolTipKey(uint32_t templateId, uint32_t controlId);
// The tooltip key of a property page's control; 0 (no text) when the sum is 0.
uint32_t PageToolTipKey(uint32_t pageId, uint32_t controlId);
// The tooltip stored for a key, cut to the 79 characters a tip holds; "" for key 0 and when
// none is stored.
std::string ReadToolTipText(uint32_t key);

// Help: a dialog's controls answer F1 with dialog id x 10000 + control id, listed in a table of
// 256 pairs (control id, context id) whose used pairs are followed by a pair of zeros.
struct HelpIdPair {
  uint32_t controlId = 0;
  uint32_t contextId = 0;
  bool operator==(const HelpIdPair&) const = default;
};
inline constexpr size_t kHelpIdPairs = 256;
using HelpIdTable = std::array<HelpIdPair, kHelpIdPairs>;

uint32_t HelpContextId(uint32_t templateId, uint32_t controlId);
// One pair per child, in the order given. Only 255 pairs fit before the closing zeros; children
// beyond them get no pair.
void BuildHelpIdTable(uint32_t templateId, std::span<const uint32_t> childIds, HelpIdTable& table);
// The context id the table gives the control; 0 when it lists none.
uint32_t LookUpHelpId(const HelpIdTable& table, uint32_t controlId);

}  // namespace ui
