#include "coursebuilder/DescriptionChecks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <fstream>
#include <memory>

#include "coursebuilder/PictureContent.h"
#include "images/Image.h"
#include "images/RasterDecoders.h"
#include "images/RasterSupport.h"
#include "media/RiffWave.h"
#include "media/WaveDecoder.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "questions/QuestionData.h"
#include "scoring/LoginList.h"
#include "scoring/TestDialogs.h"
#include "storage/Action.h"
#include "storage/AppFile.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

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

// The file on disk a course names by its full path, under the name the player finds it by (the
// one the desktop shows, platform::CourseTextToFileName); empty when the name is no full path or
// names no plain file. Only such a file is opened: a named pipe or a device would hold the build
// until something wrote to it.
std::filesystem::path FileOnDisk(const std::string& name) {
  const std::filesystem::path disk(platform::CourseTextToFileName(name));
  std::error_code ec;
  if (!disk.is_absolute() || !std::filesystem::is_regular_file(disk, ec)) return {};
  return disk;
}

// What a sound file holds, told by its first bytes: a RIFF WAVE file (what the wave player reads)
// or a standard MIDI file ("MThd", what the MIDI player reads).
enum class SoundKind { kWave, kMidi, kOther };
SoundKind SoundKindOf(std::string_view bytes) {
  if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") return SoundKind::kWave;
  if (bytes.substr(0, 4) == "MThd") return SoundKind::kMidi;
  return SoundKind::kOther;
}

// What of a wave file the wave player refuses, read by its own reader, judged by its own check of
// the format's fields and decoded by its own decoder where a device does not take the samples as
// they are; empty when it plays the file. A file on disk is read where its chunks lie, however far
// into it, not whole.
std::string WaveFault(const std::string& bytes, const std::filesystem::path& disk) {
  media::WaveFileInfo info;
  media::RiffError error{-1, "Open for read failed.", {}};
  if (disk.empty()) {
    error = media::ReadWaveBytes(bytes, info);
  } else {
    CAppFile file;
    file.SetMode(CAppFile::kDisk);
    if (file.Open(disk.string(), CFile::modeRead)) error = media::ReadWaveFile(file, info);
  }
  if (error.result != 0) return error.text;
  if (std::string why = media::UnplayableWaveFormat(info.format); !why.empty()) return why;
  // The decoder reads a stream of its own: the sub-file's bytes as a resource for the while.
  static const ResourceId kType = ResourceId::Name("WAVE");
  static const ResourceId kName = ResourceId::Name("DECODED-WAVE");
  auto file = std::make_unique<CAppFile>();
  if (disk.empty()) {
    CResourceLoader::Register(kType, kName, bytes.data(), bytes.size());
    if (!file->OpenResource(kName, kType, CFile::modeRead)) file.reset();
  } else {
    file->SetMode(CAppFile::kDisk);
    if (!file->Open(disk.string(), CFile::modeRead)) file.reset();
  }
  std::string why = media::UndecodableWave(info.format, std::move(file));
  if (disk.empty()) CResourceLoader::Unregister(kType, kName);
  return why;
}

// Action 4 hands a file named .mid (in any case) to the MIDI player and every other one to the
// wave player.
bool PlayedAsMidi(const std::string& name) {
  const std::string upper = ascii::Upper(name);
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".MID") == 0;
}

// "field 2 (\"Last Name\")", or "field 2" for a field without a name.
std::string FieldName(const std::vector<std::string>& names, size_t i) {
  std::string text = "field " + std::to_string(i + 1);
  if (i < names.size() && !names[i].empty()) text += " (" + Quoted(names[i]) + ")";
  return text;
}

// What counts as a blank around a login text: spaces, tabs, line ends and the no-break space
// (Windows-1252 0xA0).
constexpr char kLoginBlanks[] = " \t\r\n\f\v\xA0";

bool FlagSet(const std::vector<std::string>& flags, size_t i) { return i < flags.size() && !flags[i].empty(); }

// A login-config line of flags as an author writes it: 1 for a set flag, "" for the others up to
// the last set one.
std::string FlagLine(const char* keyword, const std::vector<bool>& set) {
  size_t last = 0;
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i]) last = i + 1;
  std::string line = keyword;
  for (size_t i = 0; i < last; ++i) line += set[i] ? " 1" : " \"\"";
  return line;
}

// A user line as an author writes it, its empty fields as "".
std::string UserLine(const std::vector<std::string>& fields) {
  std::string line = "user";
  for (const std::string& f : fields) line += " " + (f.empty() || f.find(' ') != std::string::npos ? Quoted(f) : f);
  return line;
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

bool PageQuestionOf(const CDataChunk& chunk, PageQuestionRef& question) {
  const std::string name = chunk.GetName();
  // The chunk is the record's own; its copy is read, as the page reads it.
  CDataChunk copy = chunk;
  question.kind = name;
  question.answers.clear();
  if (name == "MC" || name == "TF" || name == "ORDER" || name == "MMC") {
    CMCQuestionData record;
    record.UpdateDataChunk(0, &copy);
    question.guidText = record.GetGuidText();
    for (int32_t i = 0; i < record.UsedAnswers(); ++i)
      question.answers.emplace_back(record.m_answers[static_cast<size_t>(i)].GetAnswerId(),
                                    record.m_answers[static_cast<size_t>(i)].GetText());
    return true;
  }
  if (name == "FIB" || name == "MATCH") {
    CQuestionData record;
    record.UpdateDataChunk(0, &copy);
    question.guidText = record.GetGuidText();
    return true;
  }
  return false;
}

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

void DescriptionChecks::LeadsOn(int32_t id) {
  if (m_inPage && !m_pageWays.empty() && (id == kActionNextPage || id == kActionExit || id == kActionCloseBook))
    m_pageWays.back().leadsOn = true;
}

void DescriptionChecks::PageIdentity(size_t n, int32_t bookId, const CGuid& guid, const std::string& title) {
  if (n >= m_pageWays.size()) return;
  m_pageWays[n].bookId = bookId, m_pageWays[n].guid = guid, m_pageWays[n].title = title;
}

void DescriptionChecks::ActionId(int line, int32_t id) {
  LeadsOn(id);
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
  LeadsOn(a.id);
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
  if (mediaWhat) File(mediaLine, mediaWhat + a.where, a.media);
  // The Image Viewer reads the picture by its name's kind.
  if (a.id == kActionImage) {
    PictureName(mediaLine, std::string("picture") + a.where, a.media);
    // at its own size, scrolled in the Image Viewer
    PictureShown(mediaLine, std::string("picture") + a.where, a.media, 0, 0);
  }
  if (a.id == kActionAudio || a.id == kActionAudioDialog) m_sounds.push_back({mediaLine, a.id, a.where, a.media});
  if (a.id == kActionSelectAnswer && m_inPage)
    m_answerLinks.push_back({a.questionLine ? a.questionLine : a.line, a.answerLine ? a.answerLine : a.line,
                             m_pageQuestions.size() - 1, a.where, a.question, a.answer});
  if (a.id == kActionTest) m_tests.push_back({a.navObjectLine ? a.navObjectLine : a.line, "test", a.navObject});
  if ((a.id == kActionJump || a.id == kActionJumpAndReturn) && !a.jumpByTitle)
    m_pageRefs.push_back({a.targetLine ? a.targetLine : a.line, a.bookId, a.pageGuid});
}

void DescriptionChecks::Test(int line, const std::string& name, int restrictLine, int32_t restrict) {
  m_testConfigs.push_back({line, name, restrictLine, restrict});
}

void DescriptionChecks::CheckSound(const SoundRef& s, const std::string& bytes, const std::filesystem::path& disk,
                                   std::vector<DescriptionFinding>& errors) const {
  const SoundKind kind = SoundKindOf(bytes);
  const std::string action = "action " + ActionName(s.id) + s.where;
  if (s.id == kActionAudioDialog) {
    if (kind == SoundKind::kMidi)
      errors.push_back({s.line, action + " plays wave files only, and " + Quoted(s.name) +
                                    " is a MIDI file: action 4 (Play audio file) plays MIDI files named .mid"});
    else if (kind != SoundKind::kWave)
      errors.push_back({s.line, Quoted(s.name) + " is not a wave file (RIFF WAVE), the only sound " + action + " plays"});
    else
      CheckWave(s, bytes, disk, errors);
    return;
  }
  if (PlayedAsMidi(s.name)) {
    if (kind != SoundKind::kMidi)
      errors.push_back({s.line, action + " plays " + Quoted(s.name) + " as a MIDI file by its name (.mid), and it is " +
                                    (kind == SoundKind::kWave ? "a wave file: name it .wav" : "no MIDI file (MThd)")});
    return;
  }
  if (kind == SoundKind::kMidi)
    errors.push_back({s.line, action + " plays " + Quoted(s.name) +
                                  " as a wave file, its name not ending in .mid, and it is a MIDI file: name it .mid"});
  else if (kind != SoundKind::kWave)
    errors.push_back({s.line, Quoted(s.name) + " is neither a wave file (RIFF WAVE) nor a MIDI file named .mid, what " +
                                  action + " plays"});
  else
    CheckWave(s, bytes, disk, errors);
}

void DescriptionChecks::CheckWave(const SoundRef& s, const std::string& bytes, const std::filesystem::path& disk,
                                  std::vector<DescriptionFinding>& errors) const {
  const std::string why = WaveFault(bytes, disk);
  if (!why.empty())
    errors.push_back({s.line, Quoted(s.name) + " is a wave file the player cannot play (action " + ActionName(s.id) + s.where +
                                  "): " + why});
}

void DescriptionChecks::CheckAnswerLink(const AnswerLink& link, std::vector<DescriptionFinding>& errors) const {
  const std::string action = "action 516 (Link to an answer)" + link.where;
  const std::vector<PageQuestionRef>& questions = m_pageQuestions[link.page];
  const auto found = std::find_if(questions.begin(), questions.end(),
                                  [&link](const PageQuestionRef& q) { return q.guidText == link.question; });
  if (found == questions.end()) {
    std::string known;
    for (const PageQuestionRef& q : questions)
      known += std::string(known.empty() ? "" : ", ") + q.guidText + " (line " + std::to_string(q.line) + ")";
    errors.push_back({link.line, action + " names the question " + Quoted(link.question) +
                                     ", which is not on its page: " +
                                     (known.empty() ? std::string("the page has no question; put the action on the page "
                                                                  "of its question")
                                                    : "its question line takes the GUID of a question of the page: " +
                                                          known)});
    return;
  }
  const PageQuestionRef& q = *found;
  if (q.kind == "FIB" || q.kind == "MATCH") {
    errors.push_back({link.line, action + " names the " + (q.kind == "FIB" ? "fill-in-the-blank" : "matching") +
                                     " question of line " + std::to_string(q.line) +
                                     ", which has no answer to press: link to a choice question (MC, TF, ORDER or MMC)"});
    return;
  }
  if (std::any_of(q.answers.begin(), q.answers.end(), [&link](const auto& a) { return a.first == link.answer; })) return;
  std::string known;
  for (const auto& [id, text] : q.answers) known += std::string(known.empty() ? "" : ", ") + id + " " + Quoted(text);
  errors.push_back({link.answerLine, action + ": the question of line " + std::to_string(q.line) + " has no answer " +
                                         Quoted(link.answer) + "; its answer line takes an answer's identity: " +
                                         (known.empty() ? std::string("the question has none") : known)});
}

void DescriptionChecks::CheckLogin(std::vector<DescriptionFinding>& errors,
                                   const std::function<const std::string*(const std::string&)>& subfile) const {
  // A required field the login does not show can never be filled in: the OK button stays off.
  const LoginConfigRef* config = m_loginConfig ? &*m_loginConfig : nullptr;
  // A block with a refused line is reported there; what it would hold is not known.
  if (config && !config->known) return;
  std::vector<bool> required(kLoginFieldCount), shown(kLoginFieldCount);
  if (config) {
    for (size_t i = 0; i < required.size(); ++i) required[i] = FlagSet(config->required, i), shown[i] = FlagSet(config->shown, i);
    std::vector<bool> showRequired = shown;
    std::string hidden;
    for (size_t i = 0; i < required.size(); ++i)
      if (required[i] && !shown[i]) {
        hidden += std::string(hidden.empty() ? "" : ", ") + FieldName(config->names, i);
        showRequired[i] = true;
      }
    if (!hidden.empty()) {
      std::vector<bool> requireShown(required.size());
      for (size_t i = 0; i < required.size(); ++i) requireShown[i] = required[i] && shown[i];
      const std::string fix = "show what it requires (" + FlagLine("shown", showRequired) + ")" +
                              (std::any_of(requireShown.begin(), requireShown.end(), [](bool b) { return b; })
                                   ? " or require only what it shows (" + FlagLine("required", requireShown) + ")"
                                   : std::string());
      if (config->shownLine)
        errors.push_back({config->shownLine, "the login requires " + hidden + " but does not show it, so its OK button "
                                             "never enables and nobody can log in: " + fix});
      else
        errors.push_back({config->line, "the login configuration has no shown line, so its login shows none of the "
                                        "fields it requires (" + hidden + ") and nobody can log in: " + fix});
    }
  }
  // A restricted test admits only the listed users, each told apart by the required fields.
  const auto restricted = std::find_if(m_testConfigs.begin(), m_testConfigs.end(),
                                       [](const TestRef& t) { return t.restrict != 0; });
  if (restricted == m_testConfigs.end()) return;
  const TestRef& test = *restricted;
  const std::string theTest = "the restricted test " + Quoted(test.name) + " (line " + std::to_string(test.line) + ")";
  const int testLine = test.restrictLine ? test.restrictLine : test.line;
  // A configuration given as a raw sub-file is the author's to keep right.
  const bool rawConfig = !config && subfile(kLoginConfigName);
  if (rawConfig) return;
  std::vector<std::string> names;
  if (config) {
    names = config->names;
    if (std::none_of(required.begin(), required.end(), [](bool b) { return b; })) {
      std::vector<bool> byShown = shown;
      if (std::none_of(byShown.begin(), byShown.end(), [](bool b) { return b; })) byShown[1] = true;
      errors.push_back({config->requiredLine ? config->requiredLine : config->line,
                        theTest + " tells its users apart by the fields its login requires, and the login requires "
                                  "none, so the test cannot start: require the fields the users are listed by (" +
                            FlagLine("required", byShown) + ")"});
      return;
    }
  } else {
    // Without a configuration the login asks for its four default fields, all required.
    CLoginList defaults;
    for (const std::string& line : CLoginDlg::DefaultFieldConfig()) defaults.Add(line);
    for (size_t i = 0; i < required.size(); ++i) {
      names.push_back(defaults.GetField(0, static_cast<int32_t>(i)));
      required[i] = !defaults.GetField(1, static_cast<int32_t>(i)).empty();
    }
  }
  if (!m_usersLine) {
    if (!subfile(kLoginUsersName))
      errors.push_back({testLine, theTest + " admits only the users of a login-users block, and there is none: list "
                                            "them (login-users, a user line each, end)"});
    return;
  }
  if (!m_usersKnown) return;
  if (m_users.empty()) {
    errors.push_back({m_usersLine, "the login-users block lists nobody, so " + theTest + " admits nobody: add a user "
                                                                                          "line for each learner"});
    return;
  }
  for (const LoginUserRef& user : m_users) {
    for (size_t i = 0; i < required.size(); ++i) {
      if (!required[i]) continue;
      const std::string value = i < user.fields.size() ? user.fields[i] : std::string();
      // The login compares what is typed whole, so a blank pasted around a name (as a spreadsheet
      // leaves it) would have to be typed too.
      const size_t first = value.find_first_not_of(kLoginBlanks), last = value.find_last_not_of(kLoginBlanks);
      const bool blank = !value.empty() && first == std::string::npos;
      const bool padded = !blank && !value.empty() && (first != 0 || last + 1 != value.size());
      if (!value.empty() && !blank && !padded && value.size() <= CLoginDlg::kMaxValueLength) continue;
      std::string why = value.empty() ? "leaves " + FieldName(names, i) + " empty"
                        : blank       ? "gives " + FieldName(names, i) + " as blanks only"
                        : padded      ? "gives " + FieldName(names, i) + " as " + Quoted(value) + ", with a blank " +
                                       (first != 0 ? "in front" : "behind")
                                      : "gives " + FieldName(names, i) + " " + std::to_string(value.size()) +
                                            " characters, more than the " + std::to_string(CLoginDlg::kMaxValueLength) +
                                            " the login takes";
      std::string fix;
      if (padded) {
        // The line as it is meant, every required field without the blanks around it.
        std::vector<std::string> meant = user.fields;
        for (size_t f = 0; f < meant.size() && f < required.size(); ++f) {
          const size_t from = meant[f].find_first_not_of(kLoginBlanks), to = meant[f].find_last_not_of(kLoginBlanks);
          if (required[f] && from != std::string::npos) meant[f] = meant[f].substr(from, to + 1 - from);
        }
        fix = "write " + UserLine(meant);
      } else if (!config) {
        fix = "without a login-config block the login requires First Name, Last Name, Department and ID Number; add "
              "one that requires the fields the users are listed by";
      } else {
        std::vector<bool> fewer = required;
        fewer[i] = false;
        fix = value.empty() || blank ? "give it, or require less (" + FlagLine("required", fewer) + ")" : "shorten it";
      }
      errors.push_back({user.line, "the user line " + Quoted(UserLine(user.fields)) + " " + why + ", a field the login "
                                   "of " + theTest + " requires, so this user can never log in: " + fix});
      break;
    }
  }
}

void DescriptionChecks::File(int line, const std::string& what, const std::string& name) {
  m_files.push_back({line, what, name});
}

namespace {
// How many objects of a kind a page holds in the player, and what it says when it loads a page
// with more: it leaves each one after them off, with a box, each time the page shows.
struct PageObjectLimit {
  const char* kind;
  int32_t most;
  const char* says;
  bool (*counts)(const std::string& chunkName);
};
const PageObjectLimit kPageObjectLimits[] = {
    // The buttons' and text boxes' tables keep their last place empty.
    {"buttons", CPage::kMaxButtons - 1, "Can't add any more function buttons.", [](const std::string& n) { return n == "FCNBT"; }},
    {"text boxes", CPage::kMaxEditors - 1, "Too Many Text Edit Windows", [](const std::string& n) { return n == "TERTEXT"; }},
    {"pictures", CPage::kMaxImages, "Too Many Images.", [](const std::string& n) { return n == "IMAGE"; }},
    {"videos", CPage::kMaxVideos, "Too Many Videos.", [](const std::string& n) { return n == "VIDEO"; }},
    // Questions, score displays, browsers and streaming media objects share one table; web
    // widgets are not loaded when a course is played.
    {"questions, score displays, browsers and streaming media objects together", CPage::kMaxQuestions,
     "Too Many Questions.", [](const std::string& n) { return QuestionKindOfChunk(n) >= 0 && n != "WEBWIDGET"; }},
};

std::string Ordinal(int32_t n) {
  const int32_t tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}
}  // namespace

void DescriptionChecks::PageObject(int line, const std::string& chunkName) {
  if (!m_inPage) return;
  m_pageObjects.resize(std::size(kPageObjectLimits));
  for (size_t i = 0; i < std::size(kPageObjectLimits); ++i) {
    const PageObjectLimit& limit = kPageObjectLimits[i];
    if (!limit.counts(chunkName)) continue;
    const int32_t n = ++m_pageObjects[i];
    if (n > limit.most)
      Error(line, "a page holds at most " + std::to_string(limit.most) + " " + limit.kind + ": the player leaves this " +
                      Ordinal(n) + " off and says \"" + limit.says + "\" each time the page shows");
  }
}

void DescriptionChecks::PictureName(int line, const std::string& what, const std::string& name) {
  if (std::string why = PictureKindRefusal(what, name); !why.empty()) Error(line, std::move(why));
}

std::string DescriptionChecks::PictureRefusal(const FileRef& f, const std::string* subfile) {
  const std::string extension = PictureExtension(f.name);
  if (extension.empty()) return {};
  std::string head;
  std::string where = "sub-file";
  if (subfile) {
    head = subfile->substr(0, 16);
  } else {
    const std::filesystem::path disk = FileOnDisk(f.name);
    if (disk.empty()) return {};
    std::ifstream in(disk, std::ios::binary);
    char bytes[16];
    in.read(bytes, sizeof bytes);
    head.assign(bytes, static_cast<size_t>(in.gcount()));
    where = "file";
  }
  const std::string why = PictureContentRefusal(extension, head);
  if (why.empty()) return {};
  return "the " + f.what + " " + Quoted(f.name) + ": the " + where + " " + why +
         ", and the player shows a " + extension + " file only as one";
}

std::string DescriptionChecks::PictureSizeRefusal(const ShownRef& p, const std::string* subfile) {
  images::RasterFormat format = images::RasterFormat::kBmp;
  const std::string extension = PictureExtension(p.name);
  if (extension.empty() || !images::RasterFormatOf(images::PictureKindOfName(p.name), format)) return {};
  // The decoder reads a file: the sub-file's bytes go into one in memory for the while, named by
  // its descriptor, so that the check needs no temporary folder (TMPDIR may name none).
  std::string path;
  struct Closed {
    int fd = -1;
    ~Closed() {
      if (fd >= 0) ::close(fd);
    }
  } memory;
  if (subfile) {
    if (!PictureContentRefusal(extension, subfile->substr(0, 16)).empty()) return {};
    memory.fd = ::memfd_create("corvane-picture", MFD_CLOEXEC);
    if (memory.fd < 0) return {};
    size_t written = 0;
    while (written < subfile->size()) {
      const ssize_t n = ::write(memory.fd, subfile->data() + written, subfile->size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    if (written != subfile->size()) return {};
    path = "/proc/self/fd/" + std::to_string(memory.fd);
  } else {
    const std::filesystem::path disk(platform::CourseTextToFileName(p.name));
    std::error_code ec;
    if (!disk.is_absolute() || !std::filesystem::is_regular_file(disk, ec)) return {};
    path = p.name;
  }
  const images::ScopedRasterDecoders decoders;
  std::unique_ptr<images::CRasterDecoder> decoder = images::MakeRasterDecoder(format, nullptr);
  if (!decoder) return {};
  decoder->SetShownSize(p.width, p.height);
  const corvane::ScopedPictureSizeProbe probe;
  decoder->Load(path);
  if (!probe.Checked() || probe.Fits()) return {};
  const bool reducible = format == images::RasterFormat::kJpeg && p.width == 0;
  return "the " + p.what + " " + Quoted(p.name) + " (" + std::to_string(probe.Width()) + " x " + std::to_string(probe.Height()) +
         " pixels) is too large for the player to show " + (p.width == 0 ? "here, at its own size" : "in its window") +
         ": it says \"[" + p.name + "] cannot be shown: the bitmap is too large.\" each time it is shown (FORMAT.md, "
         "Large pictures, gives the limits); store it smaller" +
         (reducible ? ", or show it in an image with scale 1, which reads a JPEG reduced to its window" : "");
}

std::vector<std::string> DescriptionChecks::FilesOnDisk() const {
  std::vector<std::string> names;
  for (const FileRef& f : m_files)
    if (std::filesystem::path(f.name).is_absolute()) names.push_back(f.name);
  return names;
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

void DescriptionChecks::Check(const std::function<const std::string*(const std::string&)>& subfile,
                              std::vector<DescriptionFinding>& errors,
                              std::vector<DescriptionFinding>& warnings) const {
  const auto hasSubfile = [&subfile](const std::string& name) { return subfile(name) != nullptr; };
  errors = m_errors;
  for (const FileRef& f : m_files) {
    if (m_pictureContents)
      if (std::string why = PictureRefusal(f, subfile(f.name)); !why.empty()) errors.push_back({f.line, why});
    if (hasSubfile(f.name)) continue;
    // An action or object may name a file on the learner's disk by its full path instead.
    if (!FileOnDisk(f.name).empty()) continue;
    errors.push_back({f.line, "the " + f.what + " " + Quoted(f.name) +
                                  " is neither a sub-file of the course nor a file on disk"});
  }
  for (const ShownRef& p : m_shown)
    if (std::string why = PictureSizeRefusal(p, subfile(p.name)); !why.empty()) errors.push_back({p.line, why});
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
  for (const SoundRef& sound : m_sounds) {
    // What the player reads: the sub-file, or the file on disk by its full path (a missing one, or
    // one that is no plain file, is refused above).
    if (const std::string* bytes = subfile(sound.name)) {
      CheckSound(sound, *bytes, {}, errors);
    } else if (const std::filesystem::path disk = FileOnDisk(sound.name); !disk.empty()) {
      // Its kind is told by its first bytes; a wave file's chunks are then read where they lie.
      std::ifstream in(disk, std::ios::binary);
      std::string head(16, '\0');
      in.read(head.data(), static_cast<std::streamsize>(head.size()));
      head.resize(static_cast<size_t>(in.gcount()));
      if (!head.empty() || in.eof()) CheckSound(sound, head, disk, errors);
    }
  }
  for (const AnswerLink& link : m_answerLinks) CheckAnswerLink(link, errors);
  // On its certificate page a test has been scored and waits for its end, which Next gives there:
  // a page without a way on would hold the learner who passed.
  std::set<size_t> held;
  for (const CertificateRef& c : m_certificates)
    for (size_t n = 0; n < m_pageWays.size(); ++n) {
      const PageWay& page = m_pageWays[n];
      if (page.bookId != c.bookId || !(page.guid == c.guid) || page.leadsOn || !held.insert(n).second) continue;
      errors.push_back({page.line, "the page " + Quoted(page.title) + " is the certificate of the test " +
                                       Quoted(c.test) + ", and nothing on it leads on, so a learner who passes "
                                       "could not leave it: give it a button with action 258 (Next), which ends "
                                       "the test there"});
    }
  CheckLogin(errors, subfile);
  SortByLine(errors);

  warnings = m_warnings;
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
