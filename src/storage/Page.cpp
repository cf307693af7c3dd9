#include "storage/Page.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ChildIds.h"
#include "foundation/Crc.h"
#include "foundation/ByteReader.h"
#include "foundation/DamageInFile.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "storage/CourseSettings.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/PmtFile.h"

namespace {

constexpr uint32_t kMsgFile = 72000;

// zlib cannot make more than about 1032 bytes of one byte of deflate data; a stored size beyond
// that cannot be reached, whatever the stream holds.
constexpr uint64_t kMaxInflateRatio = 1040;

// Room for the chunks of a page with a hundred objects before the list grows.
constexpr size_t kPageChunksReserved = 128;

int32_t g_screenPaletteSize = 0;

HotspotMediaNameReader& HotspotReader() {
  static HotspotMediaNameReader reader;
  return reader;
}

std::string HeaderName(std::span<const uint8_t> stream, size_t offset) {
  constexpr size_t kNameOffset = CDataChunk::kName;
  constexpr size_t kNameSize = 12;
  std::string name;
  for (size_t i = 0; i < kNameSize && offset + kNameOffset + i < stream.size(); ++i) {
    char c = static_cast<char>(stream[offset + kNameOffset + i]);
    if (!c) break;
    name += c;
  }
  return name;
}

// A compressed page: after its mark, the inflated and the packed size (32 bits each), then the
// packed data. read gives the bytes after the mark in order (fewer at the end of the file);
// length is the whole file's. Refused (reported, if report) when the sizes or the data do not hold.
template <class Read>
CPageBufferPtr InflatePage(Read read, uint64_t length, const std::string& fileName, bool report) {
  auto refuse = [&fileName, report] {
    if (report) AppMessageBoxF(kMsgFile + 4, platform::kMbIconStop, "Bad compressed page: %s.", fileName.c_str());
    return nullptr;
  };
  uint8_t sizes[8];
  if (read(sizes, sizeof sizes) != sizeof sizes) return refuse();
  corvane::ByteReader r(sizes, sizeof sizes);
  uint32_t unpacked = r.u32le();
  uint32_t packed = r.u32le();
  // The packed data must lie inside the sub-file, and the stored size must be one the data
  // can inflate to.
  constexpr uint64_t kHeader = 9;
  // No zlib stream is empty (and an empty read would be asked to write at no buffer).
  if (length < kHeader || packed == 0 || packed > length - kHeader) return refuse();
  if (unpacked > static_cast<uint64_t>(packed) * kMaxInflateRatio + 64 || unpacked > CPage::kMaxInflatedPageBytes)
    return refuse();

  std::vector<uint8_t> data;
  CPageBufferPtr buffer;
  try {
    data.resize(packed);
    buffer = std::make_unique<CPageBuffer>(unpacked);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (read(data.data(), packed) != packed) return refuse();
  uLongf produced = unpacked;
  int rc = uncompress(buffer->Data(), &produced, data.data(), packed);
  if (rc != Z_OK || produced != unpacked) return refuse();
  return buffer;
}

}  // namespace

void SetHotspotMediaNameReader(HotspotMediaNameReader reader) { HotspotReader() = std::move(reader); }

namespace {

// Where the page's bytes turn to zeros that run to its end: the stream's length when its last
// byte is not zero.
size_t ZeroTailStart(std::span<const uint8_t> stream) {
  size_t at = stream.size();
  while (at > 0 && stream[at - 1] == 0) --at;
  return at;
}

// Whether the data of the chunk at at, taken behind a header of the size every chunk is written
// with and to the page's end, matches the check value crc.
bool RestChecksOut(std::span<const uint8_t> stream, size_t at, uint32_t crc) {
  const size_t from = at + CDataChunk::kHeaderImageSize;
  return from <= stream.size() && Crc32(0xFFFFFFFFu, stream.data() + from, stream.size() - from) == crc;
}

}  // namespace

PageChunkWalk WalkPageBuffer(const CPageBuffer& buffer) {
  PageChunkWalk walk;
  // The chunks lie side by side, not one allocation each: a page holds about a hundred.
  walk.chunks.reserve(kPageChunksReserved);
  // The page's own bytes: a chunk that reaches into the zeros behind them runs past the page.
  const std::span<const uint8_t> stream(buffer.Data(), buffer.Length());
  CChunkStreamReader reader(stream);
  std::optional<size_t> zeroTail;
  int triedWholeRest = 0;
  const auto zerosFrom = [&](size_t at) {
    if (!zeroTail) zeroTail = ZeroTailStart(stream);
    return *zeroTail <= at;
  };
  const auto note = [&](PageChunkWalk::Damage damage, std::string name, size_t at, std::string where) {
    // The first damage is the one reported; later ones are only left out as well.
    if (walk.bad) return;
    walk.bad = true;
    walk.damage = damage;
    walk.badName = std::move(name);
    walk.badOffset = at;
    walk.badWhere = std::move(where);
  };
  for (;;) {
    CDataChunk& chunk = walk.chunks.emplace_back();
    const size_t at = reader.Offset();
    const CChunkStreamReader::Result r = reader.Next(chunk);
    if (r == CChunkStreamReader::kChunk) {
      // A header cut short by zeros can still pass (an empty chunk checks out): without the end
      // mark every written header carries, and zeros from inside it on, the page ends there.
      const auto& header = chunk.GetHeaderImage();
      if (std::memcmp(header.data() + CDataChunk::kEndMagic, "ECH", 3) == 0 ||
          !zerosFrom(at + CDataChunk::kEndMagic + 2))
        continue;
      walk.chunks.pop_back();
      note(PageChunkWalk::kEndsEarly, HeaderName(stream, at), at,
           corvane::DamageWhereInFile(stream.size(), *zeroTail, "zeros from here to the end of the page"));
      return walk;
    }
    // A bad chunk or where the walk ended is no chunk of the page.
    std::string name = r == CChunkStreamReader::kBadCrc ? chunk.GetName() : HeaderName(stream, at);
    walk.chunks.pop_back();
    if (r == CChunkStreamReader::kEnd) {
      if (at >= stream.size()) return walk;
      // No chunk header where one should start: the rest of a copy cut short, or damage.
      if (zerosFrom(std::min<size_t>(at + CDataChunk::kEndMagic + 2, stream.size() - 1))) {
        note(PageChunkWalk::kEndsEarly, name, at,
             corvane::DamageWhereInFile(stream.size(), *zeroTail, "zeros from here to the end of the page"));
        return walk;
      }
      // A chunk's mark with a header size of 0: its lengths are what is wrong.
      if (stream.size() - at >= 3 && std::memcmp(stream.data() + at, "CHK", 3) == 0)
        note(PageChunkWalk::kBadLength, name, at,
             corvane::DamageWhereInFile(stream.size(), at + CDataChunk::kHeaderSize, "header size of 0"));
      else
        note(PageChunkWalk::kBadHeader, name, at, corvane::DamageWhereInFile(stream.size(), at, "no chunk header"));
    } else if (r == CChunkStreamReader::kBadCrc) {
      // A chunk whose data fails its check value is lost alone when its lengths lead to the next
      // chunk or to the page's end; else its lengths are what went wrong, or the page was cut
      // inside it.
      const size_t end = reader.Offset();
      const bool headerCut = zerosFrom(at + CDataChunk::kEndMagic + 2);
      if (!headerCut && (end >= stream.size() || reader.IsPlausibleHeaderAt(end))) {
        note(PageChunkWalk::kBadCrc, name, at, reader.Damage());
        if (reader.ResumeAfterBadCrc()) continue;
        return walk;
      }
      // Zeros from inside the chunk on: the page was cut there, unless the data as written (behind
      // a header of the written size, to the page's end) checks out, when its lengths are wrong.
      // That test reads the rest of the page, so it is made once a walk.
      bool cut = headerCut;
      if (!cut && zerosFrom(end)) {
        cut = !(triedWholeRest == 0 && RestChecksOut(stream, at, chunk.GetCRC()));
        ++triedWholeRest;
      }
      if (cut) {
        note(PageChunkWalk::kEndsEarly, name, at,
             corvane::DamageWhereInFile(stream.size(), *zeroTail, "zeros from here to the end of the page"));
        return walk;
      }
      note(PageChunkWalk::kBadLength, name, at,
           corvane::DamageWhereInFile(stream.size(), end, "the chunk's lengths lead to no chunk header"));
    } else {
      note(PageChunkWalk::kBadLength, name, at, reader.Damage());
    }
    // Where a header is wrong its lengths say nothing of where the next chunk starts: the walk
    // goes on at the first plausible header behind this one's start.
    if (!reader.ResumeAtNextHeader(at + 1)) return walk;
  }
}

// ----- Construction -----------------------------------------------------------------------------

void CPage::SetScreenPaletteSize(int32_t entries) { g_screenPaletteSize = entries; }
int32_t CPage::GetScreenPaletteSize() { return g_screenPaletteSize; }

CPage::CPage(CModelView* view, CNavObjBase* book, const CGuid& guid, const std::string& fileName, CPmtFile* pmt,
             int32_t bookId)
    : m_pView(view), m_pPmtFile(pmt), m_pBook(book), m_strPageFileName(fileName), m_guid(guid) {
  m_pageData.SetBaseId(DC_PG_BASE);
  m_pageData.SetName("PAGEDATA");
  // Objects of every page take their window ids from 6000 on, in order of creation.
  ResetChildIds();
  m_nBackgroundColour = DefaultBackgroundColour();
  m_nBookId = bookId;
}

CPage::~CPage() { DeleteAllObjects(); }

uint32_t CPage::DefaultBackgroundColour() const {
  CCourseSettings* settings = m_pView ? m_pView->GetCourseSettings() : nullptr;
  return settings ? static_cast<uint32_t>(settings->m_nBackgroundColour) : 0;
}

CRect CPage::ClientRect() const { return m_pView ? m_pView->GetClientRect() : CRect(0, 0, 640, 480); }

BOOL CPage::UpdateDataChunk(BOOL save) {
  CDataChunk& c = m_pageData;
  c.SetName("PAGEDATA");
  if (save) {
    c.SetInt(DC_PG_BKG_COLOR, static_cast<int32_t>(m_nBackgroundColour));
    c.SetInt(DC_PG_SOLID, m_bSolidBackground);
    c.SetString(DC_PG_NAME, m_strTitle);
    c.SetInt(DC_PG_BOOK_ID, m_nBookId);
    int32_t d[4];
    m_guid.GetAsInts(d[0], d[1], d[2], d[3]);
    for (int k = 0; k < 4; ++k) c.SetInt(DC_PG_GUID + k, d[k]);
    c.SetInt(PAGE_HARD_ID, m_nHardId);
    return 1;
  }
  int32_t colour = static_cast<int32_t>(m_nBackgroundColour);
  if (c.GetInt(DC_PG_BKG_COLOR, colour)) m_nBackgroundColour = static_cast<uint32_t>(colour);
  int32_t solid = 0;
  if (c.GetInt(DC_PG_SOLID, solid)) m_bSolidBackground = solid ? 1 : 0;
  m_strTitle = c.GetString(DC_PG_NAME);
  c.GetInt(DC_PG_BOOK_ID, m_nBookId);
  c.GetInt(PAGE_HARD_ID, m_nHardId);
  return 1;
}

// ----- Reading the page file --------------------------------------------------------------------

CPageBufferPtr CPage::LoadPageFileToBuffer() { return ReadPageFile(m_pPmtFile, m_strPageFileName); }

CPageBufferPtr CPage::ReadPageFile(CPmtFile* pmt, const std::string& fileName, bool report) {
  CTraceBracket trace("CPage::LoadPageFileToBuffer()");
  CAppFile file;
  file.SetMode(CAppFile::kSubfile);
  if (!pmt || !file.OpenInCourse(pmt, fileName, CFile::modeRead)) {
    if (report) AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "Can't open %s.", fileName.c_str());
    return nullptr;
  }
  CFileStatus status;
  if (!file.GetStatus(status)) {
    if (report) AppMessageBoxF(kMsgFile + 2, platform::kMbIconStop, "Can't get data file status for %s.", fileName.c_str());
    return nullptr;
  }
  const size_t length = static_cast<size_t>(status.m_size);
  // The whole file in one read (each read of a course's sub-file goes to the disk): a page stored
  // as it is needs nothing more, and a compressed one is inflated from the same bytes.
  CPageBufferPtr buffer;
  try {
    buffer = std::make_unique<CPageBuffer>(length);
  } catch (const std::bad_alloc&) {
  }
  if (!buffer) {
    // Too large to hold whole: a compressed page, whose packed data is smaller, is still read.
    uint8_t first = 0;
    if (file.Read(&first, 1) == 1 && first == '!') return ReadCompressed(file, length, fileName, report);
    if (report) AppMessageBox(kMsgFile + 3, "Can't allocate memory for page.", platform::kMbIconStop);
    return nullptr;
  }
  const size_t got = std::min(file.Read(buffer->Data(), length), length);
  file.Close();
  if (got >= 1 && buffer->Data()[0] == '!') {
    size_t at = 1;
    auto fromBuffer = [&buffer, &at, got](void* to, size_t n) {
      const size_t k = std::min(n, got - at);
      std::memcpy(to, buffer->Data() + at, k);
      at += k;
      return k;
    };
    return InflatePage(fromBuffer, length, fileName, report);
  }
  // A short read leaves zeros, which end the chunk walk.
  std::memset(buffer->Data() + got, 0, length - got);
  return buffer;
}

CPageBufferPtr CPage::ReadCompressed(CAppFile& file, uint64_t length, const std::string& fileName, bool report) {
  CPageBufferPtr buffer =
      InflatePage([&file](void* to, size_t n) { return file.Read(to, n); }, length, fileName, report);
  file.Close();
  return buffer;
}

void CPage::ReportBadChunk(const PageChunkWalk& walk) const { ReportBadChunk(m_strPageFileName, walk); }

void CPage::ReportBadChunk(const std::string& fileName, const PageChunkWalk& walk) {
  if (!walk.bad) return;
  static constexpr const char* kTraced[] = {"", "fails its check value", "has lengths that run past its place",
                                            "has no sound header", "is cut short: the page ends early"};
  Trace("CPage: page %s: chunk %s at offset %zu of the page %s, damaged at %s", fileName.c_str(),
        walk.badName.c_str(), walk.badOffset, kTraced[walk.damage], walk.badWhere.c_str());
  const char* name = walk.badName.c_str();
  switch (walk.damage) {
    case PageChunkWalk::kNone: break;
    case PageChunkWalk::kBadCrc:
      AppMessageBoxF(kMsgFile + 5, platform::kMbIconStop, "Bad CRC on page chunk: %s.", name);
      break;
    case PageChunkWalk::kBadLength:
      AppMessageBoxF(kMsgFile + 5, platform::kMbIconStop, "Bad length on page chunk: %s.", name);
      break;
    case PageChunkWalk::kBadHeader:
      AppMessageBoxF(kMsgFile + 5, platform::kMbIconStop, "Bad header on page chunk: %s.", name);
      break;
    case PageChunkWalk::kEndsEarly:
      AppMessageBoxF(kMsgFile + 5, platform::kMbIconStop, "Page data ends early: %s.", fileName.c_str());
      break;
  }
}

void CPage::SlowMotionPause() const {
  if (!m_pView || !m_pView->IsSlowMotion()) return;
  int32_t ms = g_DebugSlowMotionDelay.GetValue();
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ----- Loading ----------------------------------------------------------------------------------

void CPage::Load() {
  // An entry that is not there (a book without pages) names no file: nothing to show or report.
  if (m_strPageFileName.empty()) return;
  if (GetScreenPaletteSize() == 256) PaintBackgroundBeforeLoad();
  CPageBufferPtr buffer = LoadPageFileToBuffer();
  if (!buffer) return;
  // The buffer does not change between the passes: it is walked and CRC-tested once, and each
  // pass goes over the chunks the walk found and reports where the walk ended.
  PageChunkWalk walk = WalkPageBuffer(*buffer);
  buffer.reset();

  // Each chunk goes to at most one object, which takes it over (its data is not copied); a
  // chunk taken in one pass has no buffer left and the later passes skip it.
  for (auto& chunk : walk.chunks) {
    SlowMotionPause();
    if (chunk.HasBuffer()) LoadPassOneChunk(chunk);
  }

  for (auto& chunk : walk.chunks) {
    SlowMotionPause();
    if (chunk.HasBuffer()) LoadQuestionChunk(chunk);
  }

  if (m_pView && m_pView->HasWindow()) m_pView->UnlockWindowUpdate();
  SetPalettePriority();
  RealizeObjectPalettes();
  ShowObjects(SW_SHOW);

  LoadEditorChunks(walk);
  ShowEditors();
  m_bLoaded = 1;
  // Said once, when every object the page still has is there.
  ReportBadChunk(walk);
}

void CPage::LoadPassOneChunk(CDataChunk& chunk) {
  const std::string name = chunk.GetName();
  // Compared as views: a name of another length is passed over without comparing its bytes,
  // and every chunk of a page goes down this list.
  using namespace std::string_view_literals;
  if (name == "PAGEDATA"sv) {
    m_pageData = std::move(chunk);
    m_pageData.SetModified(0);
    UpdateDataChunk(0);
  } else if (name == "IMAGE"sv) {
    LoadImageChunk(chunk);
  } else if (name == "BKGIMG"sv) {
    CImage* image = InsertBackgroundImage(0, chunk.GetString(25), &chunk);
    if (!image) return;
    image->GetDataChunk() = std::move(chunk);
    image->GetDataChunk().SetModified(0);
    image->UpdateDataChunk(0);
    image->ReloadImage();
    CRect client = ClientRect();
    image->MoveWindow(CRect(0, 0, client.Width(), client.Height()), true);
    image->InvalidateWindow(true);
  } else if (name == "GRADIENT"sv) {
    CGradientWnd* gradient = InsertGradient(0);
    if (!gradient) return;
    gradient->GetDataChunk() = std::move(chunk);
    gradient->GetDataChunk().SetModified(0);
    gradient->UpdateDataChunk(0);
    CRect client = ClientRect();
    gradient->MoveWindow(CRect(0, 0, client.Width(), client.Height()), false);
  } else if (name == "VIDEO"sv) {
    CVideoWnd* video = InsertVideo(0, chunk.GetString(25), 1, 4);
    if (!video) return;
    video->GetDataChunk() = std::move(chunk);
    video->GetDataChunk().SetModified(0);
    video->UpdateDataChunk(0);
    video->LoadMedia();
  } else if (name == "FCNBT"sv) {
    LoadFunctionButtonChunk(chunk);
  } else if (name == "SCORE"sv) {
    // Shown like every other host read from a page: a score display left hidden would never be
    // seen at all.
    CQuestionBase* host = LoadHostChunk(kQuestionScoreDisplay, chunk);
    if (!host) return;
    host->Redraw(0);
    host->ShowWindow(host->IsHidden() ? SW_HIDE : SW_SHOW);
  } else if (name == "EXPLORER"sv || name == "WEBMEDIA"sv) {
    CQuestionBase* host = LoadHostChunk(name == "EXPLORER"sv ? kQuestionWebBrowser : kQuestionStreamingMedia, chunk);
    if (!host) return;
    host->Redraw(0);
    host->ShowWindow(SW_SHOW);
  }
}

CImage* CPage::LoadImageChunk(CDataChunk& chunk) {
  CImage* image = InsertImage(0, chunk.GetString(25), 1, 2);
  if (!image) return nullptr;
  image->GetDataChunk() = std::move(chunk);
  image->GetDataChunk().SetModified(0);
  image->UpdateDataChunk(0);
  image->ReloadImage();
  return image;
}

CFunctionButton* CPage::LoadFunctionButtonChunk(CDataChunk& chunk) {
  // Writing the new button's values into its chunk would be thrown away by the copy below.
  CFunctionButton* button = AddFunctionButton(0, 0);
  if (!button) return nullptr;
  button->GetDataChunk() = std::move(chunk);
  button->GetDataChunk().SetModified(0);
  button->UpdateDataChunk(0);
  return button;
}

CQuestionBase* CPage::LoadHostChunk(int32_t kind, CDataChunk& chunk) {
  CQuestionBase* host = InsertQuestionObject(kind, 0);
  if (!host) return nullptr;
  host->SetDataChunk(std::move(chunk));
  host->UpdateDataChunk(0);
  return host;
}

void CPage::LoadQuestionChunk(CDataChunk& chunk) {
  const std::string name = chunk.GetName();
  int32_t kind = QuestionKindOfChunk(name);
  const QuestionKindInfo* info = GetQuestionKindInfo(kind);
  // Only the scored kinds load here; web widgets are never loaded while a course is played.
  if (!info || !info->isQuestion) return;
  CQuestionBase* host = LoadHostChunk(kind, chunk);
  if (!host) return;
  if (kind == kQuestionMultipleChoice) {
    host->ShowChildWindows(false);
    if (host->IsHidden()) {
      host->ShowWindow(SW_HIDE);
    } else {
      host->ShowChildWindows(true);
      host->ShowWindow(SW_SHOW);
      host->Redraw(0);
    }
    return;
  }
  host->Redraw(0);
  host->ShowWindow(host->IsHidden() ? SW_HIDE : SW_SHOW);
}

void CPage::LoadEditorsOnly(const CPageBuffer* buffer) {
  CPageBufferPtr own;
  if (!buffer) {
    own = LoadPageFileToBuffer();
    if (!own) return;
    buffer = own.get();
  }
  PageChunkWalk walk = WalkPageBuffer(*buffer);
  LoadEditorChunks(walk);
  ReportBadChunk(walk);
}

void CPage::LoadEditorChunks(PageChunkWalk& walk) {
  CTraceBracket trace("CPage::LoadEditorsOnly()");
  for (auto& chunk : walk.chunks) {
    if (!chunk.HasBuffer() || chunk.GetName() != "TERTEXT") continue;
    int32_t x = 0, y = 0, w = 0, h = 0, transparent = 0;
    chunk.GetInt(0, x);
    chunk.GetInt(1, y);
    chunk.GetInt(2, w);
    chunk.GetInt(3, h);
    chunk.GetInt(CEditor::kTransparentVariable, transparent);
    // Writing the new box's values into its chunk would be thrown away by the copy below.
    CEditor* editor = AddEditor(0, x, y, w, h, transparent, 0);
    if (!editor) continue;
    editor->GetDataChunk() = std::move(chunk);
    editor->GetDataChunk().SetModified(0);
    editor->UpdateDataChunk(0, 0);
  }
}

void CPage::ShowEditors() {
  for (const auto& editor : m_editors) {
    if (!editor) break;
    editor->ShowEditor(SW_SHOW);
  }
}

// ----- Destroying -------------------------------------------------------------------------------

void CPage::DestroyBackgroundImage() {
  if (!m_pBackgroundImage) return;
  m_pBackgroundImage->CloseImage();
  m_pBackgroundImage.reset();
}

void CPage::DestroyGradient() { m_pGradient.reset(); }

void CPage::DeleteAllObjects() {
  bool window = m_pView && m_pView->HasWindow();
  if (window) m_pView->LockWindowUpdate();
  auto clear = [](auto& table, int32_t& count) {
    for (auto& slot : table) slot.reset();
    count = 0;
  };
  clear(m_images, m_nImages);
  DestroyGradient();
  clear(m_videos, m_nVideos);
  clear(m_questions, m_nQuestions);
  clear(m_buttons, m_nButtons);
  clear(m_editors, m_nEditors);
  DestroyBackgroundImage();
  if (window) {
    m_pView->UnlockWindowUpdate();
    m_pView->InvalidateView(true);
  }
}

// ----- Other readers of the page file -----------------------------------------------------------

void CPage::CountQuestions() { CountPageQuestions(m_pPmtFile, m_strPageFileName, m_pBook, m_nBookId, m_guid); }

void CPage::CountPageQuestions(CPmtFile* pmt, const std::string& fileName, CNavObjBase* book, int32_t bookId,
                               const CGuid& guid) {
  CPageBufferPtr buffer = ReadPageFile(pmt, fileName);
  if (!buffer) {
    AppMessageBox(kMsgFile + 6, "Error: Can't load page to count questions.", platform::kMbIconStop);
    return;
  }
  PageChunkWalk walk = WalkPageBuffer(*buffer);
  for (const auto& chunk : walk.chunks) {
    const QuestionKindInfo* info = GetQuestionKindInfo(QuestionKindOfChunk(chunk.GetName()));
    if (!info || !info->isQuestion) continue;
    int32_t questionId = -1, edition = 1, category = 0;
    chunk.GetInt(13002, questionId);
    chunk.GetInt(13019, edition);
    chunk.GetInt(13006, category);
    int32_t d[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) chunk.GetInt(13022 + k, d[k]);
    CGuid questionGuid;
    questionGuid.SetFromInts(d[0], d[1], d[2], d[3]);
    if (book)
      book->AddQuestionRecord(bookId, guid, questionId, questionGuid,
                              chunk.GetString(CQuestionBase::kQuestionNameVariable), edition, category);
  }
  ReportBadChunk(fileName, walk);
}

bool CPage::HoldsQuestion(CPmtFile* pmt, const std::string& fileName) {
  CPageBufferPtr buffer = ReadPageFile(pmt, fileName, false);
  if (!buffer) return false;
  // The chunks before a damaged one are read as the page reads them when it shows.
  const PageChunkWalk walk = WalkPageBuffer(*buffer);
  return std::any_of(walk.chunks.begin(), walk.chunks.end(), [](const CDataChunk& chunk) {
    const QuestionKindInfo* info = GetQuestionKindInfo(QuestionKindOfChunk(chunk.GetName()));
    return info && info->isQuestion;
  });
}

std::unique_ptr<std::vector<std::string>> CPage::GetMediaFileNames() {
  auto names = std::make_unique<std::vector<std::string>>();
  CPageBufferPtr buffer = LoadPageFileToBuffer();
  if (!buffer) return names;
  PageChunkWalk walk = WalkPageBuffer(*buffer);
  auto addNamed = [&names](const CDataChunk& chunk, int32_t id) {
    std::string text = chunk.GetString(id);
    if (!text.empty()) names->push_back(text);
  };
  for (const auto& chunk : walk.chunks) {
    for (uint32_t uid : chunk.GetVariableIds()) {
      int32_t id = static_cast<int32_t>(uid);
      if (id >= 25 && id <= 27) {
        addNamed(chunk, id);
      } else if (id == 10100) {
        int32_t size = 0;
        const uint8_t* data = nullptr;
        if (HotspotReader() && chunk.GetCharArray(id, &size, &data) && size > 0)
          for (std::string& n : HotspotReader()(data, static_cast<size_t>(size))) names->push_back(std::move(n));
      } else if (auto var = chunk.FindVariable(id); var && var->type == DC_DATA_SUBCHUNK) {
        if (auto sub = chunk.GetDataChunk(id))
          for (int32_t k = 25; k <= 27; ++k) addNamed(*sub, k);
      }
    }
  }
  ReportBadChunk(walk);
  return names;
}

BOOL CPage::WriteTemplateText(CFile* out, int indent, uint32_t flags) {
  if (!out) return 0;
  const std::string blanks(static_cast<size_t>(std::clamp(indent, 0, 49)), ' ');
  bool ok = true;
  auto put = [&](const std::string& text) { ok = out->Write(text.data(), text.size()) == text.size() && ok; };
  // The page's own lines end in a line feed alone; the chunk writer ends its lines in CR LF.
  put(blanks + "OBJECT:PAGE\n");
  put(blanks + "{\n");
  const BOOL recurse = (flags & 1) ? 1 : 0;
  UpdateDataChunk(1);
  // The page data become page-level assignments; the page file's own PAGEDATA chunk follows
  // among the objects.
  m_pageData.WriteTemplateText(out, recurse, 0, indent + 2);
  if (CPageBufferPtr buffer = LoadPageFileToBuffer()) {
    PageChunkWalk walk = WalkPageBuffer(*buffer);
    for (const auto& chunk : walk.chunks) chunk.WriteTemplateText(out, recurse, 1, indent + 2);
    ReportBadChunk(walk);
  }
  put(blanks + "};\n");
  put("\n");
  return ok ? 1 : 0;
}
