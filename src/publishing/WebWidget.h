#pragma once
// The web widget: a page object carrying HTML written by the author (head and body fragments,
// the page's onLoad and onUnLoad texts, a name, a "top" text and a switch that wraps the body in
// a placement DIV). The player never renders that HTML; it matters to the page export and the
// editor. A widget can be kept apart from a course as a .wid file: the raw image of its chunk.
//
// This is the window-free part: the chunk, the delete flag, the export writers and the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "storage/DataChunk.h"
#include "storage/File.h"
#include "storage/PageObjects.h"

enum : int32_t {
  DC_WIDGET_BODY = 207001,
  DC_WIDGET_HEAD = 207002,
  DC_WIDGET_NAME = 207003,
  DC_WIDGET_ONLOAD = 207004,
  DC_WIDGET_ONUNLOAD = 207005,
  DC_WIDGET_DIV = 207006,
  DC_WIDGET_TOP = 207007,
};

namespace publishing {

inline constexpr const char* kWebWidgetChunkName = "WEBWIDGET";
inline constexpr const char* kWebWidgetCaption = "Web Widget Control";
inline constexpr const char* kDeleteWebWidgetKey = "DeleteWebWidget";
inline constexpr const char* kDeleteWebWidgetText = "Confirm Deletion from Book  ";
inline constexpr int kWebWidgetControlId = 7001;

// The seven values of a widget as the editor shows them.
struct WebWidgetFields {
  std::string head, body, name, onLoad, onUnLoad, top;
  int32_t div = 0;
  bool operator==(const WebWidgetFields&) const = default;
};
// save: the fields into the chunk in the order top, body, head, name, onLoad, onUnLoad, DIV
// flag (a new chunk holds its records in that order). Otherwise each variable present in the
// chunk replaces its field; a missing one leaves the field as it was.
void ExchangeWidgetFields(CDataChunk& chunk, WebWidgetFields& fields, bool save);
// A new widget chunk holding the values.
CDataChunk WidgetChunkOf(const WebWidgetFields& fields);
// One of the seven values (by its variable id) to or from the chunk.
void ExchangeWidgetField(CDataChunk& chunk, WebWidgetFields& fields, int32_t id, bool save);

// The editor that Edit runs on a copy of the chunk: the dialog's result (platform::kIdOk or
// another) and its delete flag. The window side installs it; without one an edit is cancelled.
using WebWidgetEditorRunner = std::function<int(CDataChunk& chunk, int32_t& deleteFlag)>;
void SetWebWidgetEditorRunner(WebWidgetEditorRunner runner);

// Kind 10 of the question host. The chunk is the child's own, named "WEBWIDGET".
class CWebWidgetObject : public CQuestionChild {
 public:
  CWebWidgetObject() : CQuestionChild(kQuestionWebWidget) {}
  CDataChunk& GetChunk() { return m_chunk; }
  const CDataChunk& GetChunk() const { return m_chunk; }
  int32_t GetDeleteFlag() const { return m_nDelete; }
  CPmtFile* GetCourseFile() const { return m_pCourseFile; }

  // The editor on a copy of the chunk; on OK the copy comes back, and when the editor's Delete
  // was used the confirmation box (key "DeleteWebWidget") decides the delete flag.
  void Edit();
  // The host's right button: the course file is kept (unused by the widget), then Edit runs
  // and the delete flag answers whether the object goes.
  void SetCourseFile(CPmtFile* courseFile) override { m_pCourseFile = courseFile; }
  void EditProperties() override { Edit(); }
  BOOL IsDeleteRequested() const override { return m_nDelete ? 1 : 0; }
  // The three steps at once: 1 when the object is to go.
  BOOL EditProperties(CPmtFile* courseFile);

  // Export writers: each stored text as one line; a missing variable writes nothing.
  void WriteHeadHtml(CFile* file) const;
  void WriteOnLoad(CFile* file) const;
  void WriteOnUnload(CFile* file) const;
  // With the DIV flag: the placement DIV (its text ends in a line end, so an empty line follows),
  // the body and "</DIV>". The name and the top text never reach the HTML.
  void WriteBodyHtml(CFile* file, int32_t left, int32_t top, int32_t width, int32_t height) const;
  // A widget has no files besides the page's HTML, so there is nothing to export.
  void ExportHtmlSecondaryFiles(const std::string&) const {}
  // The host's export dispatch reaches the writers above through these.
  void ExportHeadHtml(CFile* file) const override { WriteHeadHtml(file); }
  void ExportOnLoad(CFile* file, const std::string&) const override { WriteOnLoad(file); }
  void ExportOnUnload(CFile* file, const std::string&) const override { WriteOnUnload(file); }

 private:
  void WriteString(CFile* file, int32_t id) const;

  CPmtFile* m_pCourseFile = nullptr;
  int32_t m_nDelete = 0;
};

// Makes the host's children of kind 10 a CWebWidgetObject; other kinds go to the maker that was
// installed before.
void InstallWebWidgetObjects();

// The whole file followed by 32 zero bytes (so an empty or short file reads as a zero header);
// none after the error box when the file cannot be opened or measured.
std::optional<std::vector<uint8_t>> ReadWidgetFile(const std::string& path);

enum class WidgetFileResult {
  ReadFailed,  // the box has been shown
  NotAChunk,   // header size 0, no "CHK", or a header that does not fit the file
  OtherChunk,  // a chunk of another name: the target stays as it was
  Taken,
};
// Takes a widget file into the chunk. Only a header of 64 bytes whose data length is within its
// capacity and whose data lies inside the file is taken; anything else counts as no chunk.
WidgetFileResult TakeWidgetFile(const std::string& path, CDataChunk& target);
// Checks a file image the same way; the chunk it holds when it is a WEBWIDGET chunk. For
// NotAChunk `where` (when given) says where the file goes wrong, as corvane::DamageWhere gives it.
WidgetFileResult TakeWidgetImage(const std::vector<uint8_t>& block, size_t fileSize, CDataChunk& target,
                                 std::string* where = nullptr);
// Creates (or truncates) the file and writes the chunk's image; false when it does not open.
bool WriteWidgetFile(const std::string& path, const CDataChunk& chunk);

}  // namespace publishing
