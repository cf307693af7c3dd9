#pragma once
// The user's word on a failed disk file: one box in the words of the file error's cause
// ("... was not found.", "... could not be accessed.").
#include "storage/File.h"

void ReportFileError(const CFileException& e);
