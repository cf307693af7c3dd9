#pragma once
// The "button" page block: a function button's FCNBT chunk with its fields by name and its
// action.
//
//   button
//     place X Y WIDTH HEIGHT     (default 100 100 100 100)
//     caption TEXT               (default: the caption a new button gets for its action id)
//     border N                   0 normal, 1 flat, 2 sunken, 3 outline, 4 no frame
//     show-in-reader N           0 keeps the button hidden in the player (default 1)
//     face FILE, tool-tip TEXT
//     wide-caption               (read by the description: the caption is meant to be wider)
//     action ... end             the action (ActionBlock.h)
//   end
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "richtext/FunctionButtonRecord.h"
#include "storage/DataChunk.h"

namespace coursebuilder {

class ButtonBlock {
 public:
  // One field line: its keyword and all its words (the keyword first); number(i) reads word i as
  // a 32-bit number. Empty when the line was taken, else what is wrong with it.
  std::string Line(const std::vector<std::string>& words, const std::function<int32_t(size_t)>& number);

  // Stores the fields in a chunk that already holds the action's variables, so that a caption not
  // given follows the action id.
  void Write(CDataChunk& chunk) const;

 private:
  FunctionButtonRecord m_record;
  bool m_bCaptionGiven = false;
};

}  // namespace coursebuilder
