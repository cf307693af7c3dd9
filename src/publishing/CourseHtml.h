#pragma once
// The course-level writers of the HTML export: the folder-tree lines of a book, the "Table of
// Contents" page, and the script that registers a test's questions with the course's run-time
// script library. Titles and names that go into script strings are escaped for them, so a title
// holding a quote still gives a valid script.
#include <cstdint>
#include <string>

#include "storage/File.h"
#include "storage/NavObj.h"

namespace publishing {

// The book's lines of the folder tree under the folder variable v: a chapter variable vC<n> for
// every chapter start (pages before the first filed under vC0, which is the book's folder) and
// one link per visible page.
void WriteTocEntries(CNavObjBase& book, CFile* file, const std::string& folderVariable);
// The whole table-of-contents page.
void WriteTocHtmlPage(CNavObjArray& books, CFile* file, const std::string& courseTitle);
// The registration script of the test whose configuration is the course's sub-file testCfgName.
// A configuration that does not load gives a script of only its closing block. HasNoQuestions
// fills each book's question results first. The two error boxes of an empty test are shown; the
// script is completed regardless.
void WriteTestScript(CNavObjArray& books, const std::string& testCfgName, CPmtFile* courseFile, CFile* file);

}  // namespace publishing
