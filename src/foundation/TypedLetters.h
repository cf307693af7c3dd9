#pragma once
// What a learner types (a name at the login, a fill-in answer) is kept in the results, which are
// Windows-1252. A letter without a byte of its own is kept as its near letter ("\u0141" as "L"),
// else as '?', and the learner is told before anything is kept: a name or an answer is never
// changed in the results without a word. The login and the fill-in answer take the same rule.
#include <string>
#include <string_view>

struct RecordedText {
  std::string text;       // Windows-1252, as the results keep it
  bool replaced = false;  // a letter is kept as a near one
  bool lost = false;      // a letter has nothing near and would read as '?'
};

// What the learner typed (UTF-8) as the results keep it.
RecordedText RecordTypedText(std::string_view utf8);

// One line of the notice below: the entry's name and its value as it will be kept.
std::string RecordedTextLine(const std::string& name, const std::string& recorded);

// Tells the learner of the letters kept otherwise than typed, each kind with its lines (from
// RecordedTextLine; empty when there is none of that kind). Letters that would read as '?' are
// refused: the learner is asked to type other letters (false). Letters kept as near ones are
// shown as they will read, and OK goes on (true) while Cancel goes back to change them (false).
// Nothing to tell is true at once.
bool ConfirmRecordedLetters(const std::string& lostLines, const std::string& replacedLines);
