/*
 * Turns a textbox block into its TERTEXT chunk in two stages. Line checks one field line at a time
 * and keeps its numbers in m_ints under their chunk variable ids, so a keyword given twice keeps
 * the later value. Write runs once the lines, links and document are in: it lays the stored
 * numbers over the defaults, then stores the links, then the document, whose markup needs the
 * links' codes.
 */
#include "coursebuilder/TextBoxBlock.h"

#include "coursebuilder/CourseParts.h"
#include "media/ObjectEffects.h"
#include "richtext/TextBox.h"
#include "storage/Action.h"

namespace coursebuilder {

namespace {

struct Field {
  const char* keyword;
  int32_t id;
};

constexpr Field kFields[] = {
    {"background", richtext::kTextBoxBackground}, {"transparent", richtext::kTextBoxTransparent},
    {"delay", kEffectsVarDelay},                  {"show-time", kEffectsVarShowTime},
    {"repeat-delay", kEffectsVarRepeatDelay},     {"fly-in", kEffectsVarFlyIn},
    {"fly-out", kEffectsVarFlyOut},               {"step-pixels", kEffectsVarStepPixels},
    {"step-period", kEffectsVarStepPeriod},
};

}  // namespace

std::string TextBoxBlock::Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number) {
  const std::string& k = words.front();
  const size_t args = words.size() - 1;
  if (k == "place") {
    if (args != 4) return "expected: place X Y WIDTH HEIGHT";
    // Word 0 is the keyword, so word i + 1 goes to variable i: "place 5 6 70 80" stores 5, 6, 70
    // and 80 under ids 0 to 3.
    for (int32_t i = 0; i < 4; ++i) m_ints[i] = number(static_cast<size_t>(i) + 1);
    return {};
  }
  for (const Field& f : kFields) {
    if (k != f.keyword) continue;
    if (args != 1) return "expected: " + k + " N";
    m_ints[f.id] = number(1);
    if (f.id == richtext::kTextBoxTransparent && m_ints[f.id] != 0 && m_ints[f.id] != 1)
      return "transparent is 0 or 1";
    return {};
  }
  return "unknown line \"" + k +
         "\" in a textbox (expected place, background, transparent, delay, show-time, repeat-delay, fly-in, "
         "fly-out, step-pixels, step-period, document, link or end)";
}

CDataChunk TextBoxBlock::Write(const MarkupFileReader& readFile) const {
  CDataChunk chunk = MakeChunk("TERTEXT", 1400);
  // The defaults of a new box, so that a block without a place still makes a whole box.
  const std::pair<int32_t, int32_t> defaults[] = {{0, 10}, {1, 10}, {2, 320}, {3, 240}, {richtext::kTextBoxBackground, 0xFFFFFF}};
  for (auto [id, value] : defaults) chunk.SetInt(id, value);
  // Comes after the defaults so that a value from the block replaces the default of the same id.
  for (auto [id, value] : m_ints) chunk.SetInt(id, value);
  MarkupLinkCodes codes;
  chunk.SetInt(richtext::kTextBoxLinkCount, static_cast<int32_t>(m_links.size()));
  for (size_t i = 0; i < m_links.size(); ++i) {
    CDataChunk link = m_links[i];
    CAction action;
    action.UpdateDataChunk(0, &link);
    // One code per link in link order, so codes[N] belongs to the link that the markup calls "link
    // N".
    codes.push_back(richtext::LinkCode(action));
    link.UpdateCRC(1);
    chunk.SetDataChunk(richtext::kTextBoxFirstLink + static_cast<int32_t>(i), link);
  }
  // Without a document the variable is left out of the chunk altogether, not stored empty.
  if (!m_document.empty()) {
    const std::string bytes = DocumentBytesFromMarkup(m_document, readFile, codes);
    chunk.SetCharArray(CEditor::kDocumentVariable, static_cast<int32_t>(bytes.size()), bytes.data());
  }
  return chunk;
}

}  // namespace coursebuilder
