#pragma once
// How the list and tree controls take their texts apart and put them together.
#include <cstddef>
#include <string>
#include <vector>

// A list row: the parts between separators, in order. An empty part stays (an empty cell); a
// trailing separator adds nothing; an empty text gives no part at all.
std::vector<std::string> SplitRowText(const std::string& text, char separator);
// A tree path: the parts between separators, leaving out empty ones (consecutive separators).
std::vector<std::string> SplitTreePath(const std::string& path, char separator);
// The last `levels` labels joined by the separator, none when the separator is 0.
std::string JoinPathTail(const std::vector<std::string>& labels, char separator, size_t levels);
// The first `limit` bytes of a text.
std::string CutText(const std::string& text, size_t limit);
