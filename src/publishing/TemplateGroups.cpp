/*
 * Finds, examines and remembers the templates of template groups, and keeps the list of groups. A
 * full load of a group reads CACHE.DAT, then GROUP.DAT, examines only template files the cache
 * does not name, and writes the cache back. Examining runs the template reader with a page builder
 * that keeps two texts instead of writing. Cache and list file share one line form: a four-line
 * header, '#' lines for name and directory, then lines marked '%', '@' and '&'. The lists run in
 * parallel, so they must grow and shrink together.
 */
#include "publishing/TemplateGroups.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/TextUtil.h"
#include "platform/Ascii.h"
#include "storage/AppFile.h"
#include "storage/File.h"
#include "storage/FileErrors.h"

namespace {

// The next number is taken too: the out-of-memory box in Rescan uses kMsgTemplateError + 1.
constexpr uint32_t kMsgTemplateError = 37201;
constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

constexpr const char* kGroupFileName = "GROUP.DAT";
constexpr const char* kCacheFileName = "CACHE.DAT";

// The lines of a disk file; a file that cannot be opened throws, as the text-mode stream does.
TemplateLineSource FileLines(const std::string& path) {
  // Shared ownership keeps the file alive as long as a copy of the returned function exists.
  // Copies read on from one common position.
  auto file = std::make_shared<CAppFile>();
  CFileException error;
  if (!file->Open(path, CFile::modeRead, &error)) throw error;
  return [file](std::string& line) { return file->ReadLine(line) != 0; };
}

// A decimal number as the run-time library reads one: leading blanks, a sign, digits up to the
// first other character; 0 without digits, clamped to the 32-bit range.
long ReadNumber(const std::string& text) {
  errno = 0;
  // " 12x" gives 12 and "abc" gives 0; 99999999999 still fits long long and is then cut to
  // 2147483647.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<long>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Line 3 of CACHE.DAT and of the list file: "major.minor", which must be the one version known.
bool IsKnownVersion(const std::string& line) {
  const size_t dot = line.find('.');
  if (dot == std::string::npos) return false;
  // "1.0" splits into "1" and "0" and passes, "1.5" does not. A missing minor number reads as 0,
  // so "1." passes as well.
  return ReadNumber(line.substr(0, dot)) == kTemplateCacheMajor && ReadNumber(line.substr(dot + 1)) == kTemplateCacheMinor;
}

// Lines 1 to 4 of both files: the banner and empty lines are not examined, the version is.
bool ReadHeader(const TemplateLineSource& next) {
  // Success leaves the source just before the first '#' line; a text of fewer than four lines is
  // refused.
  std::string line;
  if (!next(line) || !next(line)) return false;
  if (!next(line) || !IsKnownVersion(line)) return false;
  return next(line);
}

// Must give exactly the four lines ReadHeader consumes. One line more or less would shift
// everything the readers take after it.
std::string HeaderText() {
  return std::string(kTemplateCacheBanner) + "\r\n\r\n" + FormatText("%d.%d", kTemplateCacheMajor, kTemplateCacheMinor) +
         "\r\n\r\n";
}

// Mark '%' and entry "Blank" give the line "%Blank". The readers cut off just the first character,
// so an entry may itself begin with a mark.
void AppendList(std::string& text, char mark, const std::vector<std::string>& list) {
  for (const std::string& item : list) text += mark + item + "\r\n";
}

// Writes the whole text or nothing usable; FALSE on any failure.
BOOL WriteWholeFile(const std::string& path, const std::string& text) {
  // An exception ends here as FALSE, like a failed open or a short write, so callers have one kind
  // of failure to handle. Close stands inside the block for the same reason.
  try {
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
    if (file.Write(text.data(), text.size()) != text.size()) return 0;
    file.Close();
    return 1;
  } catch (...) {
    return 0;
  }
}

// The list a line of the kind mark belongs to; null for any other first character.
std::vector<std::string>* ListOfMark(char mark, std::vector<std::string>& names, std::vector<std::string>& thumbnails,
                                     std::vector<std::string>& files) {
  switch (mark) {
    case '%': return &names;
    case '@': return &thumbnails;
    case '&': return &files;
    default: return nullptr;
  }
}

std::string GroupPathOf(const std::string& templatesFolder, const std::string& groupDirectory) {
  // Without a templates folder the group directory is itself the path.
  return templatesFolder.empty() ? groupDirectory : JoinPath(templatesFolder, groupDirectory);
}

}  // namespace

TemplateLineSource TemplateTextLines(std::string_view text) {
  // The text is copied, so the source may outlive the view it was made from. The position is
  // shared because copies of the function must continue where another copy stopped.
  auto rest = std::make_shared<std::string>(text);
  auto pos = std::make_shared<size_t>(0);
  return [rest, pos](std::string& line) {
    if (*pos >= rest->size()) return false;
    size_t end = rest->find('\n', *pos);
    if (end == std::string::npos) end = rest->size();
    line.assign(*rest, *pos, end - *pos);
    // For "a\r\nb" the first call finds the LF at 2, cuts "a\r" to "a" and moves on to 3. The
    // second finds no LF, takes "b" up to the end and sets the position to 5, past the size of 4,
    // so the third call returns false. A final LF therefore yields no extra empty line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *pos = end + 1;
    return true;
  };
}

namespace {

// The entry of folder named name without regard to case (the exact name first) that is a plain
// file, or a folder when folders are wanted; empty when there is none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name, bool wantFolder) {
  // Only a plain entry name is accepted; a name with a '/' or one of the dot entries could lead
  // out of the folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  auto fits = [wantFolder](const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && (wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
  };
  // On a case-sensitive file system several entries may differ only in case, and readdir promises
  // no order, so the exact name has to be tried before the search.
  const std::string exact = JoinPath(folder, name);
  if (fits(exact)) return exact;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = JoinPath(folder, entry->d_name);
    // The name is compared first, so stat runs only for entries that match.
    if (ascii::CompareNoCase(entry->d_name, name) == 0 && fits(candidate)) {
      found = candidate;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string FindTemplateGroupFile(const std::string& folder, const std::string& name) {
  return FindEntryNoCase(folder, name, false);
}

// A plain file of that name does not count.
BOOL TemplateGroupFolderExists(const std::string& folder, const std::string& name) {
  return FindEntryNoCase(folder, name, true).empty() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The scan reader

CTemplateScanBuilder::CTemplateScanBuilder(std::string* name, std::string* thumbnail)
    : CPageBuilder(nullptr, std::string()), m_pName(name), m_pThumbnail(thumbnail) {}

CTemplateScanBuilder::~CTemplateScanBuilder() = default;

BOOL CTemplateScanBuilder::WriteString(uint32_t id, const char* name, const std::string& text) {
  (void)name;
  // Flags rather than a test for an empty string mark a value as taken, so an empty name given
  // first still wins over a later one. Other ids are dropped, yet reported as written.
  if (id == 5 && !m_bNameTaken) {
    if (m_pName) *m_pName = text;
    m_bNameTaken = 1;
  } else if (id == 6 && !m_bThumbnailTaken) {
    if (m_pThumbnail) *m_pThumbnail = text;
    m_bThumbnailTaken = 1;
  }
  return 1;
}

CTemplateScanReader::CTemplateScanReader(std::string* name, std::string* thumbnail)
    : m_pName(name), m_pThumbnail(thumbnail) {}

CTemplateScanReader::~CTemplateScanReader() = default;

// Each page gets fresh flags but the same two target strings, so a later page that gives a name
// replaces the one found before.
std::unique_ptr<CPageBuilder> CTemplateScanReader::CreatePage(CBookBuilder* book) {
  (void)book;
  return std::make_unique<CTemplateScanBuilder>(m_pName, m_pThumbnail);
}

// ---------------------------------------------------------------------------------------------
// One group

CTemplateGroupCache::CTemplateGroupCache() = default;
CTemplateGroupCache::~CTemplateGroupCache() = default;

// With informationOnly just the name and description are read from GROUP.DAT; the lists stay as
// they are and no cache is written. Otherwise the result is that of writing the cache, so a group
// whose cache cannot be written gives FALSE even though its lists are filled.
BOOL CTemplateGroupCache::Load(const std::string& templatesFolder, const std::string& groupDirectory,
                               BOOL informationOnly) {
  m_strGroupDirectory = groupDirectory;
  const std::string groupPath = GroupPathOf(templatesFolder, groupDirectory);
  const std::string cachePath = JoinPath(groupPath, kCacheFileName);
  if (!informationOnly) {
    // A missing or damaged cache only means its templates are examined again.
    Read(cachePath);
    // The group is the folder it was loaded from: a cache copied from elsewhere, or edited, must
    // not send later paths (deletion among them) to another folder.
    m_strGroupDirectory = groupDirectory;
    // Entry i of the three lists belongs to one template; a cache whose lists do not pair up
    // cannot say which name goes with which file, so none of it is trusted.
    if (m_templateNames.size() != m_thumbnails.size() || m_thumbnails.size() != m_templateFiles.size()) {
      // Three names with three thumbnails but two files, for instance, empties all three lists,
      // and Rescan then examines each template file in the folder.
      m_templateNames.clear();
      m_thumbnails.clear();
      m_templateFiles.clear();
    }
  }
  // Must follow the reading of the cache, because Rescan skips the files already listed. It also
  // replaces the cached group name with the one from GROUP.DAT.
  if (!Rescan(groupPath, informationOnly)) return 0;
  if (informationOnly) return 1;
  return Write(cachePath);
}

BOOL CTemplateGroupCache::Read(const std::string& path) {
  try {
    // FileLines throws when the file cannot be opened; here that becomes FALSE, which Load
    // ignores.
    return ReadLines(FileLines(path));
  } catch (...) {
    return 0;
  }
}

BOOL CTemplateGroupCache::ReadLines(const TemplateLineSource& next) {
  if (!ReadHeader(next)) return 0;
  std::string line;
  if (!next(line) || line.empty() || line[0] != '#') return 0;
  m_strGroupName = line.substr(1);
  if (!next(line) || line.empty() || line[0] != '#') return 0;
  m_strGroupDirectory = line.substr(1);
  m_strDescription.clear();
  for (;;) {
    // At least one marked line has to follow the '#' lines. Write produces none for a group
    // without templates, so such a cache gives FALSE here, and Load goes on to scan the folder.
    if (!next(line) || line.empty()) return 0;
    if (line[0] != '#') break;
    // Lines "#a" and "#b" give "a", CR LF, "b", with no line end after the last.
    if (!m_strDescription.empty()) m_strDescription += "\r\n";
    m_strDescription += line.substr(1);
  }
  // Cleared only now, so a text refused further up leaves the lists untouched.
  m_templateNames.clear();
  m_thumbnails.clear();
  m_templateFiles.clear();
  // The loop above has already fetched the first marked line, so it is handled before the next is
  // asked for. The three kinds may come in any order. An empty line or the end of the text means
  // success; an unknown mark gives FALSE, but the entries read so far stay.
  do {
    if (line.empty()) return 1;
    std::vector<std::string>* list = ListOfMark(line[0], m_templateNames, m_thumbnails, m_templateFiles);
    if (!list) return 0;
    list->push_back(line.substr(1));
  } while (next(line));
  return 1;
}

BOOL CTemplateGroupCache::Write(const std::string& path) {
  try {
    std::string text = HeaderText();
    // No description is written, since Rescan takes it from GROUP.DAT on each load.
    text += "#" + m_strGroupName + "\r\n#" + m_strGroupDirectory + "\r\n";
    AppendList(text, '%', m_templateNames);
    AppendList(text, '@', m_thumbnails);
    AppendList(text, '&', m_templateFiles);
    text += "\r\n";
    return WriteWholeFile(path, text);
  } catch (...) {
    return 0;
  }
}

BOOL CTemplateGroupCache::ReadGroupInfo(const TemplateLineSource& next) {
  std::string line;
  if (!next(line)) return 0;
  // GROUP.DAT has no marks, so lines are taken whole: "A", "b", "c" give the name "A" and the
  // description "b\r\nc\r\n".
  m_strGroupName = line;
  m_strDescription.clear();
  while (next(line)) m_strDescription += line + "\r\n";
  return 1;
}

BOOL CTemplateGroupCache::Rescan(const std::string& groupPath, BOOL informationOnly) {
  try {
    // A GROUP.DAT that cannot be opened throws and is reported by the handler below; one without a
    // first line gives FALSE with no message.
    if (!ReadGroupInfo(FileLines(JoinPath(groupPath, kGroupFileName)))) return 0;
    if (informationOnly) return 1;
    std::vector<std::string> known;
    known.reserve(m_templateFiles.size());
    // Upper-case copies serve the comparison only, and the lists keep the spelling found on disk.
    // With "blank.cxf" cached, BLANK.CXF is not read again.
    for (const std::string& file : m_templateFiles) known.push_back(ascii::Upper(file));
    std::vector<std::string> files;
    ListPlainFiles(JoinPath(groupPath, "*.CXF"), files);
    for (const std::string& path : files) {
      std::string fileName = path;
      GetPathFileName(fileName);
      if (std::find(known.begin(), known.end(), ascii::Upper(fileName)) != known.end()) continue;
      // Declared outside the reader's block because the reader writes through pointers to them,
      // and inside the loop so that texts from a failed template cannot pass to the next.
      std::string name, thumbnail;
      int line = 0;
      int error = 0;
      {
        CTemplateScanReader reader(&name, &thumbnail);
        error = reader.ReadFile(path, line, std::string(), nullptr);
      }
      // A template with an error is shown to the user and left out, and the scan goes on. As it
      // does not enter the cache either, the next full load examines it and reports it again.
      if (error) {
        std::string text;
        CTemplateReader::GetErrorText(error, text);
        AppMessageBoxF(kMsgTemplateError, kErrorBox, "Template '%s', line %d, error:\n%s", path.c_str(), line,
                       text.c_str());
        continue;
      }
      // All three lists get their entry together, after a read without error; Load discards a
      // cache whose lists differ in length.
      m_templateNames.push_back(name);
      m_thumbnails.push_back(thumbnail);
      m_templateFiles.push_back(fileName);
      // Makes the test above skip a second file in the same folder whose name differs only in
      // case.
      known.push_back(ascii::Upper(fileName));
    }
    return 1;
  } catch (const CFileException& e) {
    // Templates added before the failure stay in memory, but Load then returns without writing the
    // cache.
    ReportFileError(e);
    return 0;
  } catch (const std::bad_alloc&) {
    AppMessageBox(kMsgTemplateError + 1, "Out of memory.", kErrorBox);
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// The group list

CTemplateGroupList::CTemplateGroupList() = default;

CTemplateGroupList::~CTemplateGroupList() { RemoveAll(); }

BOOL CTemplateGroupList::SetTemplateDirectory(const std::string* folder) {
  RemoveAll();
  if (!folder || folder->empty()) return 0;
  m_strTemplateDirectory = *folder;
  return 1;
}

// Index i means the same group in all six vectors. The result is the position of the new group,
// which equals the count before the call: 2 when two groups exist.
int CTemplateGroupList::AddGroup(const std::string* name, const std::string* description, const std::string* directory,
                                 const Texts* templateNames, const Texts* thumbnails, const Texts* templateFiles) {
  if (!name || !description || !directory) return -1;
  const size_t before = m_groupNames.size();
  try {
    m_groupNames.push_back(*name);
    m_descriptions.push_back(*description);
    m_directories.push_back(*directory);
    // The lists are copied into objects the group list owns, so the caller keeps its own.
    m_templateNames.push_back(std::make_unique<Texts>(templateNames ? *templateNames : Texts()));
    m_thumbnails.push_back(std::make_unique<Texts>(thumbnails ? *thumbnails : Texts()));
    m_templateFiles.push_back(std::make_unique<Texts>(templateFiles ? *templateFiles : Texts()));
  } catch (const std::bad_alloc&) {
    // Only what this call appended goes again.
    if (m_groupNames.size() > before) m_groupNames.resize(before);
    // Which vectors already have the new entry depends on where memory ran out, so each is checked
    // by itself. Shrinking needs no new memory.
    if (m_descriptions.size() > before) m_descriptions.resize(before);
    if (m_directories.size() > before) m_directories.resize(before);
    if (m_templateNames.size() > before) m_templateNames.resize(before);
    if (m_thumbnails.size() > before) m_thumbnails.resize(before);
    if (m_templateFiles.size() > before) m_templateFiles.resize(before);
    return -1;
  }
  return static_cast<int>(before);
}

int CTemplateGroupList::SetGroup(int index, const std::string* name, const std::string* description,
                                 const std::string* directory, const Texts* templateNames, const Texts* thumbnails,
                                 const Texts* templateFiles) {
  if (!name || !description || !directory || !InRange(index)) return -1;
  const size_t i = static_cast<size_t>(index);
  m_groupNames[i] = *name;
  m_descriptions[i] = *description;
  m_directories[i] = *directory;
  // A list that is not given replaces the old one with an empty list. The old object is destroyed,
  // so pointers obtained earlier from GetTemplateName, GetTemplateThumbnail or GetTemplateFile for
  // this group become invalid.
  m_templateNames[i] = std::make_unique<Texts>(templateNames ? *templateNames : Texts());
  m_thumbnails[i] = std::make_unique<Texts>(thumbnails ? *thumbnails : Texts());
  m_templateFiles[i] = std::make_unique<Texts>(templateFiles ? *templateFiles : Texts());
  return index;
}

BOOL CTemplateGroupList::RemoveGroup(int index) {
  if (!InRange(index)) return 0;
  // Later groups move down by one: after removing 1 from 0, 1, 2 the former group 2 is group 1.
  // Indices held elsewhere have to be adjusted.
  const auto at = static_cast<std::ptrdiff_t>(index);
  m_groupNames.erase(m_groupNames.begin() + at);
  m_descriptions.erase(m_descriptions.begin() + at);
  m_directories.erase(m_directories.begin() + at);
  m_templateNames.erase(m_templateNames.begin() + at);
  m_thumbnails.erase(m_thumbnails.begin() + at);
  m_templateFiles.erase(m_templateFiles.begin() + at);
  return 1;
}

// The templates folder is kept; only the groups go.
void CTemplateGroupList::RemoveAll() {
  m_groupNames.clear();
  m_descriptions.clear();
  m_directories.clear();
  m_templateNames.clear();
  m_thumbnails.clear();
  m_templateFiles.clear();
}

// The pointer leads into the list itself, so it is good only until groups are added, removed or
// reloaded.
const std::string* CTemplateGroupList::GetGroupName(int index) const {
  return InRange(index) ? &m_groupNames[static_cast<size_t>(index)] : nullptr;
}

const std::string* CTemplateGroupList::GetGroupDescription(int index) const {
  return InRange(index) ? &m_descriptions[static_cast<size_t>(index)] : nullptr;
}

const std::string* CTemplateGroupList::GetGroupDirectory(int index) const {
  return InRange(index) ? &m_directories[static_cast<size_t>(index)] : nullptr;
}

// Counts the names alone. AddGroup and SetGroup do not compare list lengths, so the thumbnails or
// files of a group may be fewer.
int CTemplateGroupList::GetTemplateCount(int index) const {
  return InRange(index) ? static_cast<int>(m_templateNames[static_cast<size_t>(index)]->size()) : -1;
}

const std::string* CTemplateGroupList::TextAt(const std::vector<std::unique_ptr<Texts>>& lists, int group, int index) {
  if (group < 0 || static_cast<size_t>(group) >= lists.size() || index < 0) return nullptr;
  const Texts& list = *lists[static_cast<size_t>(group)];
  // Checked against this list's own length, so a missing thumbnail gives null even where the name
  // exists.
  return static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

const std::string* CTemplateGroupList::GetTemplateName(int group, int index) const {
  return TextAt(m_templateNames, group, index);
}

const std::string* CTemplateGroupList::GetTemplateThumbnail(int group, int index) const {
  return TextAt(m_thumbnails, group, index);
}

const std::string* CTemplateGroupList::GetTemplateFile(int group, int index) const {
  return TextAt(m_templateFiles, group, index);
}

BOOL CTemplateGroupList::Save(const std::string& path) const {
  try {
    std::string text = HeaderText();
    for (size_t g = 0; g < m_groupNames.size(); ++g) {
      text += "#" + m_groupNames[g] + "\r\n#" + m_directories[g] + "\r\n";
      AppendList(text, '%', *m_templateNames[g]);
      AppendList(text, '@', *m_thumbnails[g]);
      AppendList(text, '&', *m_templateFiles[g]);
      // The empty line ends the group; LoadLines expects the next '#' line or the end after it.
      text += "\r\n";
    }
    return WriteWholeFile(path, text);
  } catch (...) {
    return 0;
  }
}

BOOL CTemplateGroupList::Load(const std::string& path) {
  // Emptied before the file is opened, so a file that cannot be opened leaves an empty list and
  // not the former groups. LoadLines empties it again for callers that go there directly.
  RemoveAll();
  try {
    return LoadLines(FileLines(path));
  } catch (...) {
    return 0;
  }
}

BOOL CTemplateGroupList::LoadLines(const TemplateLineSource& next) {
  RemoveAll();
  if (!ReadHeader(next)) return 0;
  std::string line;
  for (;;) {
    // After the empty line of the last group the source runs out here, which is the normal end. A
    // line without '#' also ends the reading with TRUE, and a name with no directory line after it
    // is dropped.
    if (!next(line) || line.empty() || line[0] != '#') return 1;
    const std::string name = line.substr(1);
    if (!next(line) || line.empty() || line[0] != '#') return 1;
    const std::string directory = line.substr(1);
    std::string description;
    Texts names, thumbnails, files;
    // Tells whether line holds newly read text; once it is false, line must not be examined.
    bool more = next(line);
    while (more && !line.empty() && line[0] == '#') {
      if (!description.empty()) description += "\r\n";
      description += line.substr(1);
      more = next(line);
    }
    // A group may have no marked lines here, unlike in ReadLines: an empty line right after the
    // directory skips both loops, and the group is added with empty lists.
    while (more && !line.empty()) {
      Texts* list = ListOfMark(line[0], names, thumbnails, files);
      // The group being read is lost, but those added before it stay in the list.
      if (!list) return 0;
      list->push_back(line.substr(1));
      more = next(line);
    }
    AddGroup(&name, &description, &directory, &names, &thumbnails, &files);
    // The text ended without a closing empty line; the group just added counts all the same.
    if (!more) return 1;
  }
}
