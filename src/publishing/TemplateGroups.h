#pragma once
// Template groups: folders below the templates folder, each holding template files (*.CXF), a
// GROUP.DAT that names and describes the group and a CACHE.DAT that remembers the name and
// thumbnail of every template file already examined, so a group opens without reading every
// template again. CTemplateGroupList holds all groups the template manager shows and can keep
// them in a list file of CACHE.DAT's form.
//
// Template file names are compared without regard to case (BLANK.CXF and blank.cxf are one
// template); paths are built with '/' from the templates folder the owner hands in.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Bool.h"
#include "publishing/TemplateBuilder.h"
#include "publishing/TemplateReader.h"

// Hands out the lines of a text one at a time, without their line ends; false at the end.
using TemplateLineSource = std::function<bool(std::string& line)>;
// The lines of text in memory, split at LF; a CR before the LF is dropped as a text-mode read
// drops it.
TemplateLineSource TemplateTextLines(std::string_view text);

// The path of the file in folder whose name equals name without regard to case (the exact name
// first); empty when there is none.
std::string FindTemplateGroupFile(const std::string& folder, const std::string& name);
// Whether folder holds a folder of that name, without regard to case.
BOOL TemplateGroupFolderExists(const std::string& folder, const std::string& name);

// A page builder that writes nothing and keeps the first template name (variable 5) and
// thumbnail (variable 6) its page gives.
class CTemplateScanBuilder : public CPageBuilder {
 public:
  CTemplateScanBuilder(std::string* name, std::string* thumbnail);
  ~CTemplateScanBuilder() override;
  BOOL WriteString(uint32_t id, const char* name, const std::string& text) override;

 private:
  std::string* m_pName;
  std::string* m_pThumbnail;
  int m_bNameTaken = 0;
  int m_bThumbnailTaken = 0;
};

// Reads a template only for its name and thumbnail: every page gets a scan builder, so nothing
// of the template is written anywhere whatever page entry name is given.
class CTemplateScanReader : public CTemplateFileReader {
 public:
  CTemplateScanReader(std::string* name, std::string* thumbnail);
  ~CTemplateScanReader() override;

 protected:
  std::unique_ptr<CPageBuilder> CreatePage(CBookBuilder* book) override;

 private:
  std::string* m_pName;
  std::string* m_pThumbnail;
};

// The lines CACHE.DAT and the group list file begin with.
inline constexpr const char* kTemplateCacheBanner = "***** Don't edit this file! *****";
inline constexpr int kTemplateCacheMajor = 1;
inline constexpr int kTemplateCacheMinor = 0;

class CTemplateGroupCache {
 public:
  CTemplateGroupCache();
  virtual ~CTemplateGroupCache();

  // templatesFolder: the folder the groups are in (a trailing '/' is optional).
  BOOL Load(const std::string& templatesFolder, const std::string& groupDirectory, BOOL informationOnly);
  // TRUE when the whole cache file was read.
  BOOL Read(const std::string& path);
  // The same over lines already at hand.
  BOOL ReadLines(const TemplateLineSource& next);
  BOOL Write(const std::string& path);
  BOOL Rescan(const std::string& groupPath, BOOL informationOnly);
  // GROUP.DAT's lines: the first is the name, every further one (each followed by CR LF) the
  // description. FALSE without a first line.
  BOOL ReadGroupInfo(const TemplateLineSource& next);

  const std::string& GetGroupDirectory() const { return m_strGroupDirectory; }
  const std::string& GetGroupName() const { return m_strGroupName; }
  const std::string& GetDescription() const { return m_strDescription; }
  const std::vector<std::string>& GetTemplateNames() const { return m_templateNames; }
  const std::vector<std::string>& GetThumbnails() const { return m_thumbnails; }
  const std::vector<std::string>& GetTemplateFiles() const { return m_templateFiles; }

 private:
  std::string m_strGroupDirectory;
  std::string m_strGroupName;
  std::string m_strDescription;
  std::vector<std::string> m_templateNames;
  std::vector<std::string> m_thumbnails;
  std::vector<std::string> m_templateFiles;
};

class CTemplateGroupList {
 public:
  using Texts = std::vector<std::string>;

  CTemplateGroupList();
  virtual ~CTemplateGroupList();
  CTemplateGroupList(const CTemplateGroupList&) = delete;
  CTemplateGroupList& operator=(const CTemplateGroupList&) = delete;

  // FALSE for none (an empty folder); empties the list first either way.
  BOOL SetTemplateDirectory(const std::string* folder);
  const std::string& GetTemplateDirectory() const { return m_strTemplateDirectory; }
  int GetGroupCount() const { return static_cast<int>(m_groupNames.size()); }

  // A text not given (null) gives -1 and changes nothing; a list not given is empty.
  int AddGroup(const std::string* name, const std::string* description, const std::string* directory,
               const Texts* templateNames, const Texts* thumbnails, const Texts* templateFiles);
  int SetGroup(int index, const std::string* name, const std::string* description, const std::string* directory,
               const Texts* templateNames, const Texts* thumbnails, const Texts* templateFiles);
  BOOL RemoveGroup(int index);
  void RemoveAll();

  // Null when the index is out of range.
  const std::string* GetGroupName(int index) const;
  const std::string* GetGroupDescription(int index) const;
  const std::string* GetGroupDirectory(int index) const;
  // -1 when the index is out of range.
  int GetTemplateCount(int index) const;
  const std::string* GetTemplateName(int group, int index) const;
  const std::string* GetTemplateThumbnail(int group, int index) const;
  const std::string* GetTemplateFile(int group, int index) const;

  BOOL Save(const std::string& path) const;
  BOOL Load(const std::string& path);
  BOOL LoadLines(const TemplateLineSource& next);

 private:
  bool InRange(int index) const { return index >= 0 && index < GetGroupCount(); }
  static const std::string* TextAt(const std::vector<std::unique_ptr<Texts>>& lists, int group, int index);

  std::string m_strTemplateDirectory;
  Texts m_groupNames;
  Texts m_descriptions;
  Texts m_directories;
  std::vector<std::unique_ptr<Texts>> m_templateNames;
  std::vector<std::unique_ptr<Texts>> m_thumbnails;
  std::vector<std::unique_ptr<Texts>> m_templateFiles;
};
