/*
 * Moves a web widget's values between its chunk, the exported HTML, the editor and a file of its
 * own. The chunk is the single store: the exchange functions copy it to and from plain fields, the
 * export writers look texts up in it, and an edit works on a copy that replaces it on OK. A file
 * is first read whole, then its header is checked, and the target changes at the very end. The
 * editor runner and the object factory are process-wide and must be installed before a host
 * creates or edits widgets.
 */
#include "publishing/WebWidget.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "foundation/HtmlLine.h"
#include "foundation/TraceChannel.h"
#include "publishing/HtmlOutput.h"

namespace publishing {

namespace {

constexpr uint32_t kMsgWidget = 37000;
// ReadWidgetFile adds these zeros and TakeWidgetFile subtracts them to get the real file size
// back, so both must use the same constant.
constexpr size_t kSpareZeros = 32;
constexpr uint32_t kWidgetHeaderSize = 64;

// The text variables, field by field, in the order they are stored.
struct TextSlot {
  int32_t id;
  std::string WebWidgetFields::*field;
};
// Saving walks this table from top to bottom, so its order is the record order of a new chunk;
// moving a row changes the stored bytes.
constexpr TextSlot kTextSlots[] = {
    {DC_WIDGET_TOP, &WebWidgetFields::top},       {DC_WIDGET_BODY, &WebWidgetFields::body},
    {DC_WIDGET_HEAD, &WebWidgetFields::head},     {DC_WIDGET_NAME, &WebWidgetFields::name},
    {DC_WIDGET_ONLOAD, &WebWidgetFields::onLoad}, {DC_WIDGET_ONUNLOAD, &WebWidgetFields::onUnLoad},
};

}  // namespace

void ExchangeWidgetField(CDataChunk& chunk, WebWidgetFields& fields, int32_t id, bool save) {
  if (id == DC_WIDGET_DIV) {
    if (save)
      chunk.SetInt(DC_WIDGET_DIV, fields.div);
    else
      chunk.GetInt(DC_WIDGET_DIV, fields.div);
    return;
  }
  // An id that is neither the DIV flag nor in the table matches no row, and the call does nothing.
  for (const TextSlot& slot : kTextSlots) {
    if (slot.id != id) continue;
    if (save)
      chunk.SetString(slot.id, fields.*slot.field);
    else
      chunk.LookupString(slot.id, fields.*slot.field);
  }
}

CDataChunk WidgetChunkOf(const WebWidgetFields& fields) {
  CDataChunk chunk;
  chunk.SetName(kWebWidgetChunkName);
  // The exchange takes its fields by non-const reference because loading writes to them; the copy
  // lets a const argument be saved.
  WebWidgetFields copy = fields;
  ExchangeWidgetFields(chunk, copy, true);
  return chunk;
}

void ExchangeWidgetFields(CDataChunk& chunk, WebWidgetFields& fields, bool save) {
  for (const TextSlot& slot : kTextSlots) ExchangeWidgetField(chunk, fields, slot.id, save);
  ExchangeWidgetField(chunk, fields, DC_WIDGET_DIV, save);
}

namespace {
WebWidgetEditorRunner& EditorRunner() {
  // A function-local static is constructed on first use, so a runner can be installed even during
  // static initialisation.
  static WebWidgetEditorRunner runner;
  return runner;
}
}  // namespace

void SetWebWidgetEditorRunner(WebWidgetEditorRunner runner) { EditorRunner() = std::move(runner); }

void CWebWidgetObject::Edit() {
  CDataChunk copy = m_chunk;
  int32_t deleteFlag = 0;
  const int result = EditorRunner() ? EditorRunner()(copy, deleteFlag) : platform::kIdCancel;
  if (result != platform::kIdOk) return;
  // The edits are taken before the delete question, so answering Cancel there refuses the deletion
  // and still keeps them.
  m_chunk = copy;
  if (!deleteFlag) return;
  if (AppConfirmBox(kMsgWidget + 4, kDeleteWebWidgetText, platform::kMbOkCancel | platform::kMbIconQuestion,
                    kDeleteWebWidgetKey) != platform::kIdCancel)
    m_nDelete = 1;
}

BOOL CWebWidgetObject::EditProperties(CPmtFile* courseFile) {
  SetCourseFile(courseFile);
  EditProperties();
  return IsDeleteRequested();
}

void InstallWebWidgetObjects() {
  auto previous = GetPageObjectFactories().questionChild;
  // The earlier maker is captured by value and has the final say on other kinds, even when it
  // returns null. The table lookup below serves them only when no maker was installed.
  GetPageObjectFactories().questionChild = [previous](int32_t kind) -> std::unique_ptr<CQuestionChild> {
    if (kind == kQuestionWebWidget) return std::make_unique<CWebWidgetObject>();
    if (previous) return previous(kind);
    const QuestionKindInfo* info = GetQuestionKindInfo(kind);
    if (!info || !*info->chunkName) return nullptr;
    return std::make_unique<CQuestionChild>(kind);
  };
}

void CWebWidgetObject::WriteString(CFile* file, int32_t id) const {
  std::string text;
  if (m_chunk.LookupString(id, text)) WriteHtmlLine(file, text);
}

void CWebWidgetObject::WriteHeadHtml(CFile* file) const { WriteString(file, DC_WIDGET_HEAD); }
void CWebWidgetObject::WriteOnLoad(CFile* file) const { WriteString(file, DC_WIDGET_ONLOAD); }
void CWebWidgetObject::WriteOnUnload(CFile* file) const { WriteString(file, DC_WIDGET_ONUNLOAD); }

void CWebWidgetObject::WriteBodyHtml(CFile* file, int32_t left, int32_t top, int32_t width, int32_t height) const {
  int32_t div = 0;
  if (!m_chunk.GetInt(DC_WIDGET_DIV, div)) div = 0;
  if (div != 0) WriteHtmlLine(file, HtmlDivOpen(4, left, top, width, height, 1, "", 0, ""));
  WriteString(file, DC_WIDGET_BODY);
  if (div != 0) WriteHtmlLine(file, "</DIV>");
}

std::optional<std::vector<uint8_t>> ReadWidgetFile(const std::string& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) {
    AppMessageBoxF(kMsgWidget + 1, platform::kMbIconStop, "Can't open %s.", path.c_str());
    return std::nullopt;
  }
  CFileStatus status;
  if (!file.GetStatus(status)) {
    AppMessageBoxF(kMsgWidget + 2, platform::kMbIconStop, "Can't get data file status for %s.", path.c_str());
    return std::nullopt;
  }
  std::vector<uint8_t> block;
  try {
    block.assign(static_cast<size_t>(status.m_size) + kSpareZeros, 0);
  } catch (const std::exception&) {
    AppMessageBoxF(kMsgWidget + 3, platform::kMbIconStop, "Can't allocate memory for page.");
    return std::nullopt;
  }
  const size_t got = file.Read(block.data(), static_cast<size_t>(status.m_size));
  // A file that shrank while being read leaves zeros behind, as a short file does.
  (void)got;
  return block;
}

WidgetFileResult TakeWidgetImage(const std::vector<uint8_t>& block, size_t fileSize, CDataChunk& target,
                                 std::string* where) {
  // The file's own bytes, for saying where a refused one goes wrong.
  corvane::ByteReader at(block.data(), std::min(fileSize, block.size()));
  // With a reason, the field itself is marked invalid. Without one, skipping `need` bytes runs
  // past the end, so the reader records how many were needed and how many remained.
  const auto refuse = [&](size_t field, const char* reason, size_t need = 0) {
    at.seek(field);
    if (reason) at.invalid(reason);
    else at.skip(need);
    if (where) *where = corvane::DamageWhere(at);
    return WidgetFileResult::NotAChunk;
  };
  // The block size alone is not enough: a 40-byte file gives a 72-byte block, which would pass as
  // a 64-byte header completed by spare zeros.
  if (fileSize < CDataChunk::kHeaderImageSize || block.size() < CDataChunk::kHeaderImageSize)
    return refuse(0, nullptr, CDataChunk::kHeaderImageSize);
  corvane::ByteReader r(block.data(), block.size());
  r.seek(CDataChunk::kHeaderSize);
  const uint32_t headerSize = r.u32le();
  r.seek(CDataChunk::kDataLength);
  const uint32_t length = r.u32le();
  const uint32_t capacity = r.u32le();
  if (std::memcmp(block.data(), "CHK", 3) != 0) return refuse(CDataChunk::kMagic, "no chunk mark");
  if (headerSize != kWidgetHeaderSize) return refuse(CDataChunk::kHeaderSize, "header size not 64");
  if (length > capacity) return refuse(CDataChunk::kCapacity, "capacity below the data length");
  // Subtracting avoids a 32-bit wrap: a length of 0xFFFFFFF0 plus 64 would come out as 48 and seem
  // to fit. For a length of 40, a 104-byte file leaves exactly 64 and passes.
  if (length > fileSize || fileSize - length < kWidgetHeaderSize) return refuse(kWidgetHeaderSize, nullptr, length);
  std::vector<uint8_t> header(block.begin(), block.begin() + CDataChunk::kHeaderImageSize);
  // The buffer field's stored value means nothing in this process, so it is cleared before the
  // header is loaded.
  std::memset(header.data() + CDataChunk::kBufferField, 0, 4);
  // Ten bytes include the terminating zero, so a longer name that merely starts with WEBWIDGET
  // counts as another chunk.
  if (std::memcmp(header.data() + CDataChunk::kName, "WEBWIDGET", 10) != 0) return WidgetFileResult::OtherChunk;
  // Loading into a local chunk keeps the target untouched when LoadStored fails.
  CDataChunk taken;
  if (!taken.LoadStored(header, std::span<const uint8_t>(block.data() + kWidgetHeaderSize, length)))
    return refuse(0, "no memory for the chunk's data");
  taken.SetModified(0);
  target = taken;
  target.SetModified(0);
  return WidgetFileResult::Taken;
}

WidgetFileResult TakeWidgetFile(const std::string& path, CDataChunk& target) {
  std::optional<std::vector<uint8_t>> block = ReadWidgetFile(path);
  if (!block) return WidgetFileResult::ReadFailed;
  std::string where;
  const WidgetFileResult result = TakeWidgetImage(*block, block->size() - kSpareZeros, target, &where);
  // No message is shown for a file that is no widget; the trace says where it goes wrong.
  if (result == WidgetFileResult::NotAChunk) Trace("CWebWidget: %s damaged at %s", path.c_str(), where.c_str());
  return result;
}

bool WriteWidgetFile(const std::string& path, const CDataChunk& chunk) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return false;
  CDataChunk copy = chunk;
  // A write that reports 0 also returns false, and by then the file's earlier contents are already
  // truncated.
  const bool ok = copy.WriteToFile(&file) != 0;
  file.Close();
  return ok;
}

}  // namespace publishing
