#pragma once
// What a finished test leaves behind: the tracking file of comma-separated lines (plain ".TXT" or
// scrambled ".EDF"), its name and folder, and the score report text that is mailed. Everything
// here is plain text and files; the dialogs that send it live with the writer.
#include <cstdint>
#include <ctime>
#include <string>

#include "storage/ScoreRecord.h"
#include "storage/TrackingOptions.h"

// The signature of a scrambled tracking file. The scrambling only keeps the lines from a casual
// reader: anyone with this program can read them back, so it is not encryption.
inline constexpr char kScoreFileSignature[] = "Vexanta Corvane Encrypted Score File";

// prefix + local time "%Y%m%d%H%M" + the 3-symbol code of r + ".EDF" or ".TXT".
std::string TrackingFileName(const std::string& prefix, const std::tm& local, int r, bool scrambled);
// The folder and a name joined with "/" (none added when the folder already ends in one).
std::string JoinScorePath(const std::string& folder, const std::string& name);
// The per-user folder scores fall back to: the user's data folder (platform::UserDataDir) +
// "/corvane/scores"; "" when the user has none.
std::string DefaultScoreFolder();
// The folder the tracking file goes to: dir (the course's text, named on disk as
// platform::CourseTextToFileName finds it) when it is an absolute path that exists or can be
// made; otherwise the per-user folder (made with mode 0700 when it is new; a folder that is there
// keeps its mode). fellBack is set only when dir was an absolute path that could not be made
// (empty or another system's path is no failure). Empty when neither can be made.
std::string ResolveScoreFolder(const std::string& dir, bool& fellBack);
// The name prefix from the profile, cut to its first three characters.
std::string TrackingPrefix(const std::string& stored);

// A value as one quoted field; a double quote inside is doubled so that a CSV reader gets the
// value back unchanged.
std::string CsvField(const std::string& value);
// The lines of the tracking file (each with its CR LF) as the options ask. The record's totals
// and elapsed time are taken as they are.
std::string TrackingFileText(const CScoreRecord& record, const CTrackingOptions& options);
// The mailed report.
std::string ScoreReportText(const CScoreRecord& record);
// Login value i (0-based) of the record, empty past its end.
std::string LoginValue(const CScoreRecord& record, size_t i);
// Local date "%Y/%m/%d" and time "%H:%M:%S" of a time in seconds since 1970.
std::string LocalDateText(int64_t t);
std::string LocalTimeText(int64_t t);

// Creates the tracking file exclusively in folder: when the name is taken a new random code is
// drawn (UniqueCodeGenerator, as the upload draws one when the name is taken on the server), so two learners in one folder never write into the same file. The text is
// written plain or, with a seed from 1 to 254, scrambled. In the learner's own folder the file
// is the learner's alone; in a folder an author collects results in (learnersOwn false) it gets
// the mode the umask allows, as other programs' files there. The path on success; empty when no
// file could be made or written whole, and then a file this call made is removed again.
std::string WriteTrackingFile(const std::string& folder, const std::string& prefix, const std::tm& local,
                              int firstCode, const std::string& text, uint8_t seed, bool learnersOwn = true);
