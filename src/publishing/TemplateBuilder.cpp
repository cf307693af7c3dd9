/*
 * Turns template data into the chunks of a published page, with the real output happening in
 * destructors. An object builder collects its variables in a chunk and hands it to its page when
 * destroyed; a sub-object builder places its chunk inside its parent's chunk in the same way. The
 * page writes its own chunk last and then closes the entry. Builders must therefore be destroyed
 * from the inside out, as they hold plain pointers to their parents. Along the way they add lines
 * to an optional global trace list.
 */
#include "publishing/TemplateBuilder.h"

#include <climits>

#include "foundation/TextUtil.h"
#include "storage/File.h"
#include "storage/PmtFile.h"

// Null turns tracing off. Nothing here deletes the list, and since destructors trace too, it must
// outlive the builders or be set back to null first.
CTemplateTraceList* g_pTemplateTraceList = nullptr;

namespace {

// The variable id a sub-object's chunk names its place in the parent with.
constexpr uint32_t kSubChunkIdVariable = 50;

const char* NameOrEmpty(const char* name) { return name ? name : ""; }

// An empty byte array may come without storage; the chunk still needs a pointer to store it.
const uint8_t* BytesOrEmpty(const uint8_t* bytes) {
  // Static, so the address stays valid after the function returns.
  static const uint8_t kNone = 0;
  return bytes ? bytes : &kNone;
}

}  // namespace

// Two upper-case hex digits and a blank per byte, so the bytes 10 and 255 give "0A FF " with the
// blank at the end. A count of 0 gives an empty text and never reads the pointer, which may then
// be null.
std::string TemplateBytesTrace(const uint8_t* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += FormatText("%02X ", bytes[i]);
  return text;
}

void CTemplateBuilder::Trace(const std::string& line) {
  if (g_pTemplateTraceList) g_pTemplateTraceList->AddLine(line);
}

// The base versions drop the value and still report success, so a builder that stores nothing does
// not look like a failure to its caller.
BOOL CTemplateBuilder::WriteBytes(uint32_t, const char*, const uint8_t*, size_t) { return 1; }
BOOL CTemplateBuilder::WriteDouble(uint32_t, const char*, double) { return 1; }
BOOL CTemplateBuilder::WriteInt(uint32_t, const char*, int32_t) { return 1; }
BOOL CTemplateBuilder::WriteString(uint32_t, const char*, const std::string&) { return 1; }

CCourseBuilder::CCourseBuilder(CPmtFile* courseFile) : m_pCourseFile(courseFile) { Trace("Create Course"); }
CCourseBuilder::~CCourseBuilder() { Trace("Close Course"); }

CBookBuilder::CBookBuilder(CCourseBuilder* course) : m_pCourse(course) { Trace("\tCreate Book"); }
CBookBuilder::~CBookBuilder() { Trace("\tClose Book"); }

// The course file decides where the page goes: with one, the name is an entry inside it; without
// one, it is the path of a file on disk. An empty name opens neither.
CPageBuilder::CPageBuilder(CBookBuilder* book, const std::string& pageEntryName) : m_pBook(book) {
  Trace("\t\tCreate Page");
  m_pCourse = m_pBook ? m_pBook->GetCourseBuilder() : nullptr;
  CPmtFile* courseFile = m_pCourse ? m_pCourse->GetCourseFile() : nullptr;
  m_pageChunk.SetName("PAGE");
  if (pageEntryName.empty()) return;
  if (courseFile) {
    m_subfile = std::make_unique<CPmtSubfile>(courseFile);
    m_bEntryOpen = m_subfile->Create(pageEntryName);
  } else {
    m_diskFile = std::make_unique<CFile>();
    m_bEntryOpen = m_diskFile->Open(pageEntryName, CFile::modeCreate | CFile::modeReadWrite) ? 1 : 0;
  }
}

CPageBuilder::~CPageBuilder() {
  Trace("\t\tClose Page");
  if (!m_bEntryOpen) return;
  // Comes before the Close calls and before the flag is cleared, because WriteChunk refuses to
  // write once the entry counts as closed.
  WriteChunk(m_pageChunk);
  if (m_subfile) m_subfile->Close();
  if (m_diskFile) m_diskFile->Close();
  m_bEntryOpen = 0;
}

BOOL CPageBuilder::WriteChunk(CDataChunk& chunk) {
  if (!m_bEntryOpen) return 0;
  if (m_diskFile) return chunk.WriteToFile(m_diskFile.get());
  // The checksum must be brought up to date before the image is taken on the next line, or the
  // bytes written would carry the old one.
  chunk.UpdateCRC(1);
  std::vector<uint8_t> image = chunk.GetHandle();
  // The size is checked before it is narrowed to the 32-bit count that Write takes; an empty image
  // counts as a failure, and so does a short write below.
  if (image.empty() || image.size() > UINT32_MAX) return 0;
  const uint32_t n = static_cast<uint32_t>(image.size());
  return m_subfile->Write(image.data(), n) == n ? 1 : 0;
}

CObjectBuilder::CObjectBuilder(CPageBuilder* page, const std::string& type) : m_pPage(page) {
  m_chunk.SetName(type);  // the chunk keeps the first 11 characters
  Trace(FormatText("\t\t\tCreate Object(%s);", type.c_str()));
}

CObjectBuilder::~CObjectBuilder() {
  // Chunks land in the page in the order in which their objects are destroyed, not created.
  if (m_pPage && m_pPage->IsEntryOpen()) m_pPage->WriteChunk(m_chunk);
  Trace("\t\t\tClose Object");
}

BOOL CObjectBuilder::WriteInt(uint32_t id, const char* name, int32_t value) {
  m_chunk.SetInt(static_cast<int32_t>(id), value);
  Trace(FormatText("\t\t\t   WriteData(%u, %s, %i)", id, NameOrEmpty(name), value));
  return 1;
}

BOOL CObjectBuilder::WriteDouble(uint32_t id, const char* name, double value) {
  m_chunk.SetDouble(static_cast<int32_t>(id), value);
  // The trace shows the value rounded, 25.5 as 2.550000e+01, while the chunk is given the double
  // itself.
  Trace(FormatText("\t\t\t   WriteData(%u, %s, %e)", id, NameOrEmpty(name), value));
  return 1;
}

BOOL CObjectBuilder::WriteBytes(uint32_t id, const char* name, const uint8_t* bytes, size_t count) {
  // The chunk takes a signed 32-bit count, so a larger one would turn negative in the cast. Such
  // an array is skipped, yet reported as success.
  if (count > INT32_MAX) return 1;  // no template line holds that many
  m_chunk.SetCharArray(static_cast<int32_t>(id), static_cast<int32_t>(count), BytesOrEmpty(bytes));
  Trace(FormatText("\t\t\t   WriteData(%u, %s, %s)", id, NameOrEmpty(name), TemplateBytesTrace(bytes, count).c_str()));
  return 1;
}

BOOL CObjectBuilder::WriteString(uint32_t id, const char* name, const std::string& text) {
  m_chunk.SetString(static_cast<int32_t>(id), text);
  Trace(FormatText("\t\t\t   WriteData(%u, %s, \"%s\")", id, NameOrEmpty(name), text.c_str()));
  return 1;
}

CSubObjectBuilder::CSubObjectBuilder(CObjectBuilder* object, const std::string& type) : m_pObject(object) {
  m_chunk.SetName(type);
  Trace(FormatText("\t\t\tCreate Sub Object(%s);", type.c_str()));
}

CSubObjectBuilder::~CSubObjectBuilder() {
  // Runs only now because the id may arrive at any time among the variables. The parent must still
  // be alive and not yet written to its page.
  if (m_pObject) m_pObject->GetChunk().SetDataChunk(m_nSubChunkId, m_chunk);
  Trace("\t\t\tClose SubObject");
}

BOOL CSubObjectBuilder::WriteInt(uint32_t id, const char*, int32_t value) {
  m_chunk.SetInt(static_cast<int32_t>(id), value);
  // The value is stored as an ordinary variable and also remembered as the place in the parent:
  // writing 7 under id 50 puts this chunk into the parent under 7. If it is written twice, the
  // last value counts.
  if (id == kSubChunkIdVariable) m_nSubChunkId = value;
  return 1;
}

BOOL CSubObjectBuilder::WriteDouble(uint32_t id, const char* name, double value) {
  m_chunk.SetDouble(static_cast<int32_t>(id), value);
  Trace(FormatText("\t\t\t   WriteData(%u, %s, %e)", id, NameOrEmpty(name), value));
  return 1;
}

BOOL CSubObjectBuilder::WriteBytes(uint32_t id, const char*, const uint8_t* bytes, size_t count) {
  // Same limit as for objects: an oversized array is passed over and still returns 1.
  if (count > INT32_MAX) return 1;
  m_chunk.SetCharArray(static_cast<int32_t>(id), static_cast<int32_t>(count), BytesOrEmpty(bytes));
  return 1;
}

BOOL CSubObjectBuilder::WriteString(uint32_t id, const char* name, const std::string& text) {
  m_chunk.SetString(static_cast<int32_t>(id), text);
  Trace(FormatText("\t\t\t   WriteData(%u, %s, \"%s\")", id, NameOrEmpty(name), text.c_str()));
  return 1;
}
