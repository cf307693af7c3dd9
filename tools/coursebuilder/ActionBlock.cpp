/*
 * Collects the lines of one action block and turns them into a stored action record. Line takes
 * one line at a time and keeps its values in the members, which start with defaults for what the
 * block leaves out. Write copies them into a CAction, looks up a jump title among the known pages
 * and lets CAction store itself in the chunk. Both report trouble as a returned message, empty for
 * success.
 */
#include "coursebuilder/ActionBlock.h"

#include "storage/Action.h"

namespace coursebuilder {

namespace {

// A key's position here is its index in m_ints, so the order must match the defaults in the header
// and the reads in Write.
const char* const kIntKeys[] = {"id", "start", "duration", "reset", "scope"};
const char* const kTextKeys[] = {"media", "target", "extra", "nav-object", "question", "answer", "text"};

// Counts from 1 because word 0 is the keyword.
CGuid GuidOf(const std::function<int32_t(size_t)>& number) {
  CGuid guid;
  guid.SetFromInts(number(1), number(2), number(3), number(4));
  return guid;
}

}  // namespace

// The same block gives the same GUID on every build.
ActionBlock::ActionBlock(int line) { m_guid.SetFromInts(0x41435449, line, 0, 0x4E4F4954); }

// Needs at least one word. The word count is checked before number is called, so it is never asked
// for a missing word. A repeated keyword replaces the earlier value.
std::string ActionBlock::Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number) {
  const std::string& k = words[0];
  const size_t args = words.size() - 1;
  for (size_t i = 0; i < std::size(kIntKeys); ++i) {
    if (k != kIntKeys[i]) continue;
    if (args != 1) return "expected: " + k + " N";
    m_ints[i] = number(1);
    return {};
  }
  for (const char* key : kTextKeys) {
    if (k != key) continue;
    if (args != 1) return "expected: " + k + " TEXT";
    m_texts[k] = words[1];
    return {};
  }
  if (k == "jump") {
    if (args != 1) return "expected: jump TITLE";
    m_jumpTitle = words[1];
  } else if (k == "book") {
    if (args != 1) return "expected: book N";
    m_nBookId = number(1);
  } else if (k == "page-guid" || k == "guid") {
    if (args != 4) return "expected: " + k + " D0 D1 D2 D3";
    (k == "guid" ? m_guid : m_pageGuid) = GuidOf(number);
  } else {
    return "unknown line \"" + k + "\" in an action";
  }
  return {};
}

std::string ActionBlock::Write(CDataChunk& chunk, const PageTitles* titles) const {
  CAction action;
  action.m_nActionId = m_ints[0];
  action.m_nStartTick = m_ints[1];
  action.m_nDuration = m_ints[2];
  action.m_nResetTick = m_ints[3];
  action.m_nScope = m_ints[4];
  action.m_nBookId = m_nBookId;
  action.m_guidTarget = m_pageGuid;
  action.m_guid = m_guid;
  // A text the block never gave is stored as an empty string.
  auto text = [this](const char* key) {
    auto it = m_texts.find(key);
    return it == m_texts.end() ? std::string() : it->second;
  };
  action.m_strMedia = text("media");
  action.m_strTarget = text("target");
  action.m_strExtra = text("extra");
  action.m_strNavObject = text("nav-object");
  action.m_strLinkQuestion = text("question");
  action.m_strLinkAnswer = text("answer");
  const std::string document = text("text");
  action.m_text.SetData(document.data(), static_cast<uint32_t>(document.size()));
  // Runs after the book and page-guid values are set, so a resolved title overrides them. Exactly
  // one page must match: with two pages titled "Same", n is 2 and the error returns before the
  // chunk is touched.
  if (!m_jumpTitle.empty() && titles) {
    const size_t n = titles->count(m_jumpTitle);
    if (n != 1)
      return n ? "the jump target \"" + m_jumpTitle + "\" is the title of " + std::to_string(n) + " pages"
               : "no page is titled \"" + m_jumpTitle + "\"";
    const PageTarget& target = titles->find(m_jumpTitle)->second;
    action.m_nBookId = target.bookId;
    action.m_guidTarget = target.guid;
  }
  action.UpdateDataChunk(1, &chunk);
  return {};
}

}  // namespace coursebuilder
