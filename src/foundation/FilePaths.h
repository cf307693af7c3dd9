#pragma once
// Path and file helpers used all over the system. Paths are host (POSIX) paths joined with '/';
// when a path is split, a backslash counts as a separator too, so names that come from a course
// ("C:\Media\title.bmp") split the way their authors meant. There are no drives here: the drive
// part of a split is always empty.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"

// ---- the running program --------------------------------------------------------------------

// Full path of the running executable ("" when the system cannot tell).
std::string GetProgramPath();
// Its folder with the trailing '/' ("/opt/corvane/"); "" when unknown.
std::string GetProgramDirectory();

// ---- splitting and joining ------------------------------------------------------------------

struct PathParts {
  std::string drive;  // always empty on this system
  std::string dir;    // the folder with its trailing separator
  std::string name;   // the name without extension
  std::string ext;    // the extension with its dot
};
PathParts SplitPath(const std::string& path);
// Joins parts as the run-time path builder does: a separator after a folder that has none, a dot
// before an extension that has none.
std::string MakePath(const std::string& drive, const std::string& dir, const std::string& name,
                     const std::string& ext);

// Replaces each given part (nullptr = keep) and writes the result to `out`, or back into `path`
// when `out` is nullptr.
void ReplacePathParts(std::string& path, std::string* out, const char* drive, const char* dir, const char* name,
                      const char* ext);
// The extension with its dot, "" when there is none.
std::string GetPathExtension(const std::string& path);
void GetPathExtension(const std::string& path, std::string& ext);
// The folder, a '/' unless it already ends in one, then the name; an empty folder gives "/name".
std::string JoinPath(const std::string& folder, const std::string& name);
// In place: name and extension only.
void GetPathFileName(std::string& path);
// In place: the name without folder and extension.
void GetPathTitle(std::string& path);
// In place: the folder without its trailing separator ("/a/b/c.txt" -> "/a/b"); the root stays
// "/", a bare name gives "".
void GetPathDirectory(std::string& path);
void JoinWithSuffix(std::string& out1, const std::string& prefix1, std::string& out2, const std::string& prefix2,
                    const std::string& suffix);
void JoinPairs(std::string& out1, const std::string& a, const std::string& b, std::string& out2,
               const std::string& c, const std::string& d);

// ---- finding files --------------------------------------------------------------------------
// The last component of a path may hold the wildcards '*' and '?'; they match names without
// regard to letter case, as the finder of course authors' systems does. A plain path must exist
// exactly as written.

BOOL FileExists(const std::string& path);
// The file that a name written on an author's machine ("C:\Courses\next.vcc", "sub\next.vcc",
// "NEXT.VCC") means beside a course in folder ("" for the working folder): the name's file part
// (after its last '/' or '\'), in folder exactly as written, else the file there whose name
// differs from it only in letter case (the first by name when several do). Wildcards in the name
// are taken as plain characters. "" when there is none.
std::string FindFileBeside(const std::string& folder, const std::string& name);
// The entry that relative (its folders and name separated by '/' or '\', as an author wrote
// them) names under folder ("" for the working folder): each part as written where it is there,
// else an entry whose name differs from it only in letter case (the first by name that leads on).
// A folder at the end counts only when folders is true. "" when there is none.
std::string FindPathAnyCase(const std::string& folder, const std::string& relative, bool folders);
// Creation time of the first match (seconds since 1970; the last change where the file system
// keeps no creation time).
BOOL GetFileCreationTime(const std::string& path, int64_t& time);
// Size in bytes of the first match, -1 when nothing matches.
int64_t GetFindFileSize(const std::string& path);
// Full paths of every match, files and folders ("." and ".." included when the pattern matches
// them), sorted by name; nullptr when nothing matches.
std::unique_ptr<std::vector<std::string>> ListFiles(const std::string& pattern);
// Appends the full path of every match that is not a folder and whose name does not begin with '.'.
void ListPlainFiles(const std::string& pattern, std::vector<std::string>& files);

// ---- long and short names -------------------------------------------------------------------
// This system keeps no short names: the short form of a path is the path itself, with each
// component as the finder finds it. A path must be absolute; a missing component gives 0 and
// leaves the path unchanged.
BOOL GetShortPath(const std::string& path, std::string& shortPath);
BOOL MakeShortPath(std::string& path);
BOOL MakeLongPath(std::string& path);
// Always 1: the converted path, or the path unchanged when a component is missing.
BOOL GetLongPath(const std::string& path, std::string& longPath);

// ---- copying and seeking --------------------------------------------------------------------

// Copies `count` bytes (all to the end for a negative count) from `source` at `sourceOffset` to
// `dest` at `destOffset`. The destination is created (emptied) for offset 0 and must exist
// otherwise. 0 when the two name one file, when a file cannot be opened, read or written.
BOOL CopyFileRange(const std::string& source, int64_t sourceOffset, int64_t count, const std::string& dest,
                   int64_t destOffset);
// Moves a descriptor's file position (method 0 start, 1 current, 2 end); -1 on failure.
int64_t SeekFileDescriptor(int fd, int64_t distance, int method);

// ---- current folder -------------------------------------------------------------------------

// Saves the current folder for RestoreDirectory, then changes to `path` (nothing for "").
// Failures are shown to the user and give 0.
BOOL ChangeDirectory(const std::string& path);
void RestoreDirectory();
