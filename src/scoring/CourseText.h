#pragma once
// Text sub-files of the course as the tests side keeps them (test configurations, login lists):
// read line by line, written whole. Only the course file is ever reached, never a disk file.
#include <string>
#include <vector>

#include "foundation/Bool.h"

class CAppFile;
class CPmtFile;

// Every line left in an open file, line ends removed; the file is closed.
void ReadRemainingLines(CAppFile& file, std::vector<std::string>& lines);
// Every line of the sub-file, line ends removed; a last line without a line feed counts. False
// when the sub-file cannot be opened.
BOOL ReadCourseLines(CPmtFile* pmt, const std::string& name, std::vector<std::string>& lines);
// Creates (or empties) the sub-file and writes text into it; false when it cannot be created or
// written.
BOOL WriteCourseText(CPmtFile* pmt, const std::string& name, const std::string& text);
