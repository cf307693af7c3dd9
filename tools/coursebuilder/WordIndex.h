#pragma once
// A book's word index, made by the index writer the authoring side uses: every page's plain text
// is added for its 1-based page number and the records go into the book's index sub-file (the book
// file name with "IDX" in place of its last three characters). A course description's book asks
// for one with `word-index`; the index is then made from the words of the book's pages.
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"

namespace coursebuilder {

struct WordIndexDef {
  std::string bookFileName = "MAIN.NAV";
  std::vector<std::string> pageTexts;  // entry i is the plain text of page i + 1
  bool allowNonLetters = false;        // the builder's "include numbers" answer
  std::string excludeText;             // the exclusion list's text; empty for none
};

// The index records as the writer stores them.
std::string MakeWordIndexBytes(const WordIndexDef& def);

// Adds the index sub-file to the builder; false (reason in Error()) as AddSubfile fails.
bool AddWordIndex(CourseBuilder& builder, const WordIndexDef& def);

// The words of each page of the book, as added to the builder so far: entry i holds page i + 1's
// text boxes' text (each document's text before its formatting section, in the order the page
// stores the boxes) with line and paragraph ends and the marks that end a word before a blank
// (. , ; : ! ? ( ) [ ] / and double quotes, and Windows-1252's own quotation marks, guillemets,
// ellipsis, inverted ! and ? and no-break space) turned into blanks, so every word stands alone. The
// pages are the book's entries up to the first that names no page; a page whose file is missing
// gives no words, and so does a page the builder leaves out of word indexes (a test's certificate).
// False, with the reason, when the book is not there or cannot be read.
bool BookPageTexts(const CourseBuilder& builder, const std::string& bookFileName, std::vector<std::string>& texts,
                   std::string& error);

// Adds the book's word index made from the words of its pages (BookPageTexts). False, with the
// reason in error, when the book cannot be read or the sub-file cannot be added.
bool AddBookWordIndex(CourseBuilder& builder, const std::string& bookFileName, std::string& error);

}  // namespace coursebuilder
