#include "scoring/ScoreFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "foundation/Files.h"
#include "foundation/Numbers.h"
#include "foundation/Random.h"
#include "platform/Codepage.h"
#include "platform/UserData.h"
#include "storage/ScrambledFile.h"

namespace {

std::string Format(const char* format, const std::tm& tm) {
  char text[64];
  const size_t n = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, n);
}

std::tm LocalTm(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return tm;
}

std::string Printf(const char* format, auto... args) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, args...);
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every byte written and on the disk: a short write, or one the system held back and could not
// make (a full disk, a quota), fails.
bool WriteAll(CScrambledFile& file, const std::string& text) {
  return file.Write(text.data(), text.size()) == text.size() && file.Flush();
}

}  // namespace

std::string TrackingFileName(const std::string& prefix, const std::tm& local, int r, bool scrambled) {
  return prefix + Format("%Y%m%d%H%M", local) + NumberToCode32(r & 0x7FFF, 3) + (scrambled ? ".EDF" : ".TXT");
}

std::string JoinScorePath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string DefaultScoreFolder() {
  const std::string base = platform::UserDataDir();
  if (base.empty()) return std::string();
  return JoinScorePath(base, "corvane/scores");
}

std::string ResolveScoreFolder(const std::string& dir, bool& fellBack) {
  // Only a folder of this system that cannot be made is a failure to tell: no folder, or one of
  // another system such as the "C:\\" a course gets when its author chose none, simply means the
  // learner's own folder.
  const bool here = !dir.empty() && dir[0] == '/';
  fellBack = false;
  if (here) {
    const std::string path = platform::CourseTextToFileName(dir);
    if (IsDirectory(path) || MakeDirectoryTree(path.c_str(), 0)) return path;
  }
  fellBack = here;
  const std::string folder = DefaultScoreFolder();
  if (folder.empty() || IsDirectory(folder)) return folder;
  // Scores name the learner: a new folder is the learner's own.
  const std::string parent = folder.substr(0, folder.rfind('/'));
  if (!MakeDirectoryTree(parent.c_str(), 0) || (::mkdir(folder.c_str(), 0700) != 0 && !IsDirectory(folder)))
    return std::string();
  return folder;
}

std::string TrackingPrefix(const std::string& stored) { return stored.substr(0, 3); }

std::string CsvField(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string LoginValue(const CScoreRecord& record, size_t i) {
  return i < record.m_loginValues.size() ? record.m_loginValues[i] : std::string();
}

std::string LocalDateText(int64_t t) { return Format("%Y/%m/%d", LocalTm(t)); }
std::string LocalTimeText(int64_t t) { return Format("%H:%M:%S", LocalTm(t)); }

std::string TrackingFileText(const CScoreRecord& record, const CTrackingOptions& options) {
  std::string out;
  if (options.IncludeKey)
    out +=
        "\"Field1\",\"Field2\",\"Field3\",\"Field4\",\"Field5\",\"Field6\",\"Field7\",\"Field8\","
        "\"FileName\",\"ScoreGuid\",\"Title\",\"Date\",\"Time\",\"StartTimeCode\",\"ElapsedTime\",\"TimeLimit\","
        "\"TotalQuestions\",\"AnsweredCorrectly\",\"PointsEarned\",\"QuestionsSeen\",\"PercentCorrect\"\r\n";
  for (size_t i = 0; i < 8; ++i) out += CsvField(LoginValue(record, i)) + ",";
  out += CsvField(record.m_strFileName) + "," + CsvField(record.m_scoreGuid.ToString()) + "," +
         CsvField(record.m_strTitle) + "," + CsvField(LocalDateText(record.m_tStartTime)) + "," +
         CsvField(LocalTimeText(record.m_tStartTime)) + ",";
  out += Printf("%lld,%lld,%lld,", static_cast<long long>(record.m_tStartTime), static_cast<long long>(record.m_tElapsed),
                static_cast<long long>(record.m_tTimeLimit));
  // The percent keeps its decimal point whatever the learner's locale: a decimal comma would add
  // a column the key line does not name.
  out += Printf("%u,%u,%d,%u,", record.m_nTotalQuestions, record.m_nAnsweredCorrectly, record.m_nTotalEarned,
                record.m_nQuestionsSeen) +
         FixedPointText(record.m_dPercentCorrect, 6) + "\r\n\r\n";
  if (!options.ExtendedInfo) return out;
  if (options.IncludeKey) out += "\"PageGuid\",\"ReportName\",\"Correct\",\"EarnedPoints\",\"Seen\",\"Answered\",\"Value\"\r\n";
  for (int32_t i = 0; i < record.GetSize(); ++i) {
    const CQuestionResult& r = record.GetAt(i);
    if (r.m_nEdition != 1) continue;
    out += CsvField(r.GetObjectGuid().ToString()) + "," + CsvField(r.GetReportName()) + ",";
    // Correct as the totals count it: a penalty is not a correct answer.
    out += Printf("%d,%d,%d,%d,", r.m_nEarned > 0 ? 1 : 0, r.m_nEarned, r.m_nSeen, r.IsDone() ? 1 : 0);
    out += CsvField(r.GetValue()) + "\r\n";
  }
  return out;
}

std::string ScoreReportText(const CScoreRecord& record) {
  std::string out = "Vexanta Corvane Score Report\n\n";
  out += "Title:              " + record.m_strTitle + "\n";
  for (size_t i = 0; i < 8; ++i) out += Printf("Field %zu:            ", i + 1) + LoginValue(record, i) + "\n";
  out += "File:               " + record.m_strFileName + "\n";
  out += "GUID:               " + record.m_scoreGuid.ToString() + "\n";
  out += "Start Date:         " + LocalDateText(record.m_tStartTime) + "\n";
  out += "Start Time:         " + LocalTimeText(record.m_tStartTime) + "\n";
  out += Printf("Start Time Code:    %lld\n", static_cast<long long>(record.m_tStartTime));
  out += Printf("Elapsed Time:       %lld\n", static_cast<long long>(record.m_tElapsed));
  out += Printf("Time Limit:         %lld\n", static_cast<long long>(record.m_tTimeLimit));
  out += Printf("Total Questions:    %u\n", record.m_nTotalQuestions);
  out += Printf("Answered Correctly: %u\n", record.m_nAnsweredCorrectly);
  out += Printf("Points Earned:      %d\n", record.m_nTotalEarned);
  out += Printf("Questions Seen:     %u\n", record.m_nQuestionsSeen);
  out += "Percent Correct:    " + FixedPointText(record.m_dPercentCorrect, 2) + "\n";
  return out;
}

std::string WriteTrackingFile(const std::string& folder, const std::string& prefix, const std::tm& local,
                              int firstCode, const std::string& text, uint8_t seed, bool learnersOwn) {
  int code = firstCode;
  // 32768 codes a minute; a folder that refuses this many names has another problem.
  for (int attempt = 0; attempt < 64; ++attempt, code = UniqueCodeGenerator().Next()) {
    const std::string path = JoinScorePath(folder, TrackingFileName(prefix, local, code, seed != 0));
    // Made and filled through one open: in a folder other learners write to, a name opened a
    // second time could meanwhile be a link to someone else's file.
    CScrambledFile file;
    CFileException error;
    const unsigned shared = learnersOwn ? 0 : CFile::modeCreateShared;
    if (!file.Open(path, CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite | shared, &error, seed,
                   seed ? kScoreFileSignature : nullptr)) {
      if (error.m_lOsError == EEXIST) continue;
      return std::string();
    }
    const bool ok = WriteAll(file, text);
    file.Close();
    if (ok) return path;
    // A cut file under a valid name would pass for a result: the file this call made goes.
    ::unlink(path.c_str());
    return std::string();
  }
  return std::string();
}
