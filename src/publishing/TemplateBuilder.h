#pragma once
// The sinks of the template reader: one builder per level of a template. Object and sub-object
// builders fill data chunks; the page builder writes the finished object chunks and a chunk of
// its own, "PAGE", into one page entry of the course file; course and book builders only pass
// the course file down. Each builder's destructor is its close and finishes its work.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "storage/DataChunk.h"

class CFile;
class CPmtFile;
class CPmtSubfile;

// Where builders report what they do, one line at a time (the import dialog's list).
class CTemplateTraceList {
 public:
  virtual ~CTemplateTraceList() = default;
  virtual void AddLine(const std::string& line) = 0;
};

// Null unless a window has published its list; builders write no lines while it is null.
extern CTemplateTraceList* g_pTemplateTraceList;

class CTemplateBuilder {
 public:
  CTemplateBuilder() = default;
  virtual ~CTemplateBuilder() = default;
  CTemplateBuilder(const CTemplateBuilder&) = delete;
  CTemplateBuilder& operator=(const CTemplateBuilder&) = delete;

  // The symbolic name is only shown in trace lines (empty for typed names). Values at the
  // course, book and page level are accepted and dropped.
  virtual BOOL WriteBytes(uint32_t id, const char* name, const uint8_t* bytes, size_t count);
  virtual BOOL WriteDouble(uint32_t id, const char* name, double value);
  virtual BOOL WriteInt(uint32_t id, const char* name, int32_t value);
  virtual BOOL WriteString(uint32_t id, const char* name, const std::string& text);

 protected:
  static void Trace(const std::string& line);
};

class CCourseBuilder : public CTemplateBuilder {
 public:
  explicit CCourseBuilder(CPmtFile* courseFile);
  ~CCourseBuilder() override;
  CPmtFile* GetCourseFile() const { return m_pCourseFile; }

 private:
  CPmtFile* m_pCourseFile;
};

class CBookBuilder : public CTemplateBuilder {
 public:
  explicit CBookBuilder(CCourseBuilder* course);
  ~CBookBuilder() override;
  CCourseBuilder* GetCourseBuilder() const { return m_pCourse; }

 private:
  CCourseBuilder* m_pCourse;
};

class CPageBuilder : public CTemplateBuilder {
 public:
  // Opens (creates) the page entry; an empty name opens nothing, and a null course file opens
  // a disk file of that name.
  CPageBuilder(CBookBuilder* book, const std::string& pageEntryName);
  ~CPageBuilder() override;
  BOOL IsEntryOpen() const { return m_bEntryOpen; }
  // Appends a finished chunk (its CRC brought up to date) to the open entry.
  BOOL WriteChunk(CDataChunk& chunk);

 private:
  CBookBuilder* m_pBook;
  CCourseBuilder* m_pCourse = nullptr;
  std::unique_ptr<CPmtSubfile> m_subfile;
  std::unique_ptr<CFile> m_diskFile;
  BOOL m_bEntryOpen = 0;
  CDataChunk m_pageChunk;
};

class CObjectBuilder : public CTemplateBuilder {
 public:
  CObjectBuilder(CPageBuilder* page, const std::string& type);
  ~CObjectBuilder() override;
  BOOL WriteBytes(uint32_t id, const char* name, const uint8_t* bytes, size_t count) override;
  BOOL WriteDouble(uint32_t id, const char* name, double value) override;
  BOOL WriteInt(uint32_t id, const char* name, int32_t value) override;
  BOOL WriteString(uint32_t id, const char* name, const std::string& text) override;
  CDataChunk& GetChunk() { return m_chunk; }

 private:
  CPageBuilder* m_pPage;
  CDataChunk m_chunk;
};

class CSubObjectBuilder : public CTemplateBuilder {
 public:
  CSubObjectBuilder(CObjectBuilder* object, const std::string& type);
  ~CSubObjectBuilder() override;
  BOOL WriteBytes(uint32_t id, const char* name, const uint8_t* bytes, size_t count) override;
  BOOL WriteDouble(uint32_t id, const char* name, double value) override;
  BOOL WriteInt(uint32_t id, const char* name, int32_t value) override;
  BOOL WriteString(uint32_t id, const char* name, const std::string& text) override;

 private:
  CObjectBuilder* m_pObject;
  CDataChunk m_chunk;
  int32_t m_nSubChunkId = -1;
};

// The trace form of a byte array: "%02X " per byte.
std::string TemplateBytesTrace(const uint8_t* bytes, size_t count);
