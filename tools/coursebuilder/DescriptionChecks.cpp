#include "coursebuilder/DescriptionChecks.h"

#include <algorithm>
#include <filesystem>

#include "platform/Ascii.h"
#include "storage/Action.h"

namespace coursebuilder {

namespace {

// Ids the performer knows although the action table an author picks from leaves them out: return
// from a jump, print the book, print the course, end at once, and the ids it names as doing
// nothing.
constexpr int32_t kPerformerOnlyIds[] = {kActionReturn, kActionPrintBook, kActionPrintCourse, kActionEnd, 7, 9, 11, 19, 22, 23};

// The caption font's average character width and the room the frame takes, in pixels. An
// estimate: the builder has no fonts, so it warns only where a caption plainly does not fit.
constexpr int32_t kCaptionCharWidth = 6;
constexpr int32_t kCaptionFrame = 8;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ActionName(int32_t id) {
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row)
    if (row->id == id) return std::to_string(id) + " (" + row->description + ")";
  return std::to_string(id);
}

// What an action reads from its block besides its id, in the words of its line; nullptr when
// its id is all it needs.
const char* WhatTheActionNeeds(int32_t id) {
  switch (id) {
    case kActionJump:
    case kActionJumpAndReturn: return "the page it goes to (jump TITLE)";
    case kActionAudio:
    case kActionAudioDialog: return "a sound file (media NAME)";
    case kActionVideo:
    case kActionSystemVideo: return "a video file (media NAME)";
    case kActionImage: return "a picture file (media NAME)";
    case kActionInternalDocument: return "a document file (media NAME)";
    case kActionPopupText:
    case kActionExtendedText: return "its text (text TEXT)";
    case kActionExternal:
    case kActionOpenCourseFile:
    case kActionWeb: return "what it opens (target TEXT)";
    case kActionSelectAnswer: return "the answer it presses (question TEXT, answer TEXT)";
    case kActionTest: return "the test it starts (nav-object NAME.TST)";
    default: return nullptr;
  }
}

// A MIDI file by its name (.mid, .midi, .rmi in any case).
bool IsMidiName(const std::string& name) {
  const std::string lower = ascii::Lower(name);
  for (const char* ending : {".mid", ".midi", ".rmi"}) {
    const std::string_view e = ending;
    if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

void SortByLine(std::vector<DescriptionFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const DescriptionFinding& a, const DescriptionFinding& b) { return a.line < b.line; });
}

// A page object's rectangle: given whole, or with a width or height that leaves no room.
template <class R>
bool Whole(const R& r) {
  return r.x && r.y && r.width && r.height;
}
template <class R>
bool NoRoom(const R& r) {
  return (r.width && *r.width <= 0) || (r.height && *r.height <= 0);
}

// Whether the action lacks what WhatTheActionNeeds names for its id.
bool LacksWhatItNeeds(const ActionReferences& a) {
  switch (a.id) {
    case kActionJump:
    case kActionJumpAndReturn: return !a.jumpByTitle && a.bookId == -1 && a.pageGuid == CGuid();
    case kActionAudio:
    case kActionAudioDialog:
    case kActionVideo:
    case kActionSystemVideo:
    case kActionImage:
    case kActionInternalDocument: return a.media.empty();
    case kActionPopupText:
    case kActionExtendedText: return !a.hasText;
    case kActionExternal:
    case kActionOpenCourseFile:
    case kActionWeb: return a.target.empty();
    case kActionSelectAnswer: return a.question.empty() || a.answer.empty();
    case kActionTest: return a.navObject.empty();
    default: return false;
  }
}

}  // namespace

bool IsKnownActionId(int32_t id) {
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row)
    if (row->id == id) return true;
  return std::find(std::begin(kPerformerOnlyIds), std::end(kPerformerOnlyIds), id) != std::end(kPerformerOnlyIds);
}

int32_t EstimatedCaptionWidth(const std::string& caption) {
  int32_t chars = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    // "&&" shows one ampersand; a single "&" only underlines the next character.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    ++chars;
  }
  return chars * kCaptionCharWidth + kCaptionFrame;
}

void DescriptionChecks::ActionId(int line, int32_t id) {
  if (!IsKnownActionId(id))
    return Error(line, "there is no action " + std::to_string(id) + " (FORMAT.md lists the action ids)");
  // An answer's actions are ids alone: one that needs more would fail in the player.
  if (const char* needs = WhatTheActionNeeds(id))
    Error(line, "action " + ActionName(id) + " needs " + needs +
                    ", which an answer's actions cannot give (an action block of a button, hotspot or link can)");
}

ActionReferences ActionReferencesOf(const CDataChunk& chunk) {
  ActionReferences refs;
  chunk.GetInt(kActionVarFunction, refs.id);
  chunk.GetInt(kActionVarBookId, refs.bookId);
  refs.media = chunk.GetString(kActionVarMedia);
  refs.navObject = chunk.GetString(kActionVarNavObject);
  refs.target = chunk.GetString(kActionVarTarget);
  refs.question = chunk.GetString(kActionVarLinkQuestion);
  refs.answer = chunk.GetString(kActionVarLinkAnswer);
  int32_t size = 0;
  const uint8_t* data = nullptr;
  refs.hasText = chunk.GetCharArray(kActionVarText, &size, &data) && size > 0;
  int32_t parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) chunk.GetInt(kActionTargetGuidVars[i], parts[i]);
  refs.pageGuid.SetFromInts(parts[0], parts[1], parts[2], parts[3]);
  return refs;
}

void DescriptionChecks::Action(const ActionReferences& a) {
  const int idLine = a.idLine ? a.idLine : a.line;
  if (!IsKnownActionId(a.id))
    return Error(idLine, "there is no action " + std::to_string(a.id) + a.where + " (FORMAT.md lists the action ids)");
  if (LacksWhatItNeeds(a)) return Error(idLine, "action " + ActionName(a.id) + a.where + " needs " + WhatTheActionNeeds(a.id));
  const char* mediaWhat = nullptr;
  switch (a.id) {
    case kActionAudio:
    case kActionAudioDialog: mediaWhat = "sound"; break;
    case kActionVideo:
    case kActionSystemVideo: mediaWhat = "video"; break;
    case kActionImage: mediaWhat = "picture"; break;
    case kActionInternalDocument: mediaWhat = "document"; break;
    default: break;
  }
  const int mediaLine = a.mediaLine ? a.mediaLine : a.line;
  if (a.id == kActionAudioDialog && IsMidiName(a.media))
    return Error(mediaLine, "action 3 (Play audio with controls)" + a.where +
                                " plays wave files only; action 4 (Play audio file) plays the MIDI file " + Quoted(a.media));
  if (mediaWhat) File(mediaLine, mediaWhat + a.where, a.media);
  if (a.id == kActionTest) m_tests.push_back({a.navObjectLine ? a.navObjectLine : a.line, "test", a.navObject});
  if ((a.id == kActionJump || a.id == kActionJumpAndReturn) && !a.jumpByTitle)
    m_pageRefs.push_back({a.targetLine ? a.targetLine : a.line, a.bookId, a.pageGuid});
}

void DescriptionChecks::File(int line, const std::string& what, const std::string& name) {
  m_files.push_back({line, what, name});
}

void DescriptionChecks::TestBook(int line, const std::string& fileName) { m_testBooks.push_back({line, "", fileName}); }

void DescriptionChecks::KnownBook(int32_t id, const std::string& fileName) {
  m_bookIds.insert(id);
  m_bookFiles.insert(fileName);
}

void DescriptionChecks::KnownPage(int32_t bookId, const CGuid& guid) { m_pages.emplace_back(bookId, guid); }

void DescriptionChecks::Object(int line, const std::string& what, std::optional<int32_t> x, std::optional<int32_t> y,
                               std::optional<int32_t> width, std::optional<int32_t> height) {
  m_objects.push_back({line, what, x, y, width, height});
}

void DescriptionChecks::Caption(int line, const std::string& caption, int32_t buttonWidth) {
  m_captions.push_back({line, caption, buttonWidth});
}

void DescriptionChecks::Check(const std::function<bool(const std::string&)>& hasSubfile,
                              std::vector<DescriptionFinding>& errors,
                              std::vector<DescriptionFinding>& warnings) const {
  errors = m_errors;
  for (const FileRef& f : m_files) {
    if (hasSubfile(f.name)) continue;
    // An action or object may name a file on the learner's disk by its full path instead.
    std::error_code ec;
    const std::filesystem::path disk(f.name);
    if (disk.is_absolute() && std::filesystem::is_regular_file(disk, ec)) continue;
    errors.push_back({f.line, "the " + f.what + " " + Quoted(f.name) +
                                  " is neither a sub-file of the course nor a file on disk"});
  }
  for (const FileRef& t : m_tests)
    if (!hasSubfile(t.name))
      errors.push_back({t.line, "the test " + Quoted(t.name) + " is not configured in the course (no \"test " +
                                    t.name + "\" block)"});
  for (const FileRef& b : m_testBooks)
    if (!m_bookFiles.count(b.name))
      errors.push_back({b.line, "the test draws on the book " + Quoted(b.name) + ", which is not described"});
  for (const Rect& r : m_objects) {
    if (!NoRoom(r)) continue;
    if (Whole(r)) {
      errors.push_back({r.line, "the " + r.what + " at " + std::to_string(*r.x) + "," + std::to_string(*r.y) +
                                    " sized " + std::to_string(*r.width) + " x " + std::to_string(*r.height) +
                                    " has no room: its width and height must be at least 1"});
      continue;
    }
    const bool byWidth = r.width && *r.width <= 0;
    errors.push_back({r.line, "the " + r.what + " has a " + (byWidth ? "width" : "height") + " of " +
                                  std::to_string(byWidth ? *r.width : *r.height) +
                                  ", no room: its width and height must be at least 1"});
  }
  for (const PageRef& p : m_pageRefs) {
    if (!m_bookIds.count(p.bookId)) {
      errors.push_back({p.line, "no book has the id " + std::to_string(p.bookId)});
      continue;
    }
    const bool found = std::any_of(m_pages.begin(), m_pages.end(), [&](const std::pair<int32_t, CGuid>& page) {
      return page.first == p.bookId && page.second == p.guid;
    });
    if (!found) errors.push_back({p.line, "book " + std::to_string(p.bookId) + " has no page with that GUID"});
  }
  SortByLine(errors);

  warnings.clear();
  for (const Rect& r : m_objects) {
    if (NoRoom(r) || !Whole(r)) continue;  // refused above, or not placed whole
    const int64_t right = int64_t{*r.x} + *r.width, bottom = int64_t{*r.y} + *r.height;
    if (*r.x >= 0 && *r.y >= 0 && right <= m_pageWidth && bottom <= m_pageHeight) continue;
    warnings.push_back({r.line, "the " + r.what + " at " + std::to_string(*r.x) + "," + std::to_string(*r.y) +
                                    " sized " + std::to_string(*r.width) + " x " + std::to_string(*r.height) +
                                    " reaches outside the " + std::to_string(m_pageWidth) + " x " +
                                    std::to_string(m_pageHeight) + " page"});
  }
  for (const CaptionRef& c : m_captions) {
    const int32_t needed = EstimatedCaptionWidth(c.caption);
    if (needed > c.width)
      warnings.push_back({c.line, "the caption " + Quoted(c.caption) + " needs about " + std::to_string(needed) +
                                      " pixels, wider than its " + std::to_string(c.width) + "-pixel button"});
  }
  SortByLine(warnings);
}

}  // namespace coursebuilder
