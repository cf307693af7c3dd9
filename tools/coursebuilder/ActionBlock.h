#pragma once
// The "action" block of a course description: an action inside any chunk, stored by the action's
// own chunk writer (CAction::UpdateDataChunk). A jump target is named by its page's title and
// found once every book of the description is known.
//
//   action
//     id N                       the action id (default -2, do nothing)
//     start N, duration N, reset N    ticks (default -1)
//     media TEXT, target TEXT, extra TEXT
//     jump TITLE                 the book id and page GUID of the page with that title
//     book N, page-guid D0 D1 D2 D3   the same given as numbers
//     nav-object TEXT, scope N
//     question TEXT, answer TEXT      the question and answer that action 516 selects
//     text TEXT                  the bytes of the rich-text document (actions 2 and 10)
//     guid D0 D1 D2 D3           the action's own GUID (default: made from the block's line)
//   end
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "storage/DataChunk.h"
#include "storage/Guid.h"

namespace coursebuilder {

// Where a page title leads.
struct PageTarget {
  int32_t bookId = -1;
  CGuid guid;
};
using PageTitles = std::multimap<std::string, PageTarget>;

class ActionBlock {
 public:
  // The block opened at that line.
  explicit ActionBlock(int line);

  // One line of the block: its keyword and all its words (the keyword first); number(i) reads
  // word i as a 32-bit number. Empty when the line was taken, else what is wrong with it.
  std::string Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number);

  // Stores the action in the chunk. titles: the pages of the whole description, or null while
  // they are not known yet (the jump target is then left empty). Empty, or what is wrong.
  std::string Write(CDataChunk& chunk, const PageTitles* titles) const;

 private:
  int32_t m_ints[5] = {-2, -1, -1, -1, 0};  // id, start, duration, reset, scope
  int32_t m_nBookId = -1;
  CGuid m_pageGuid;
  CGuid m_guid;
  std::string m_jumpTitle;
  std::map<std::string, std::string> m_texts;
};

}  // namespace coursebuilder
