/*
 * Turns a mask of media kinds, or a chosen path, into the answers a chooser needs, keeping no
 * state in memory. One table feeds both the filter text, which ParseFilterText splits back into
 * pairs, and the mapping from a filter number to a kind; that kind then selects the control
 * states. Path decisions rest on UpperExtension, so they look at the name and not at the file's
 * content. The recent folders live in the profile: the list from ReadRecentFolders is what
 * RememberFolder expects, and writes back shifted by one.
 */
#include "media/MediaChooser.h"

#include <array>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"
#include "platform/PrivateTemp.h"
#include "platform/ProfileStore.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

// Row order is part of the behaviour: it sets the order of the filters and the numbering in
// KindOfFilter. Each text must hold whole name and pattern pairs and end with "|", or the rows
// appended after it pair up wrongly.
struct KindFilters {
  int32_t kind;
  const char* text;
};
// "Web media" offers "*.png": the bare "png" that belongs there would match no file at all.
constexpr std::array<KindFilters, 5> kKindFilters = {{
    {kMediaAudio, "Audio Files (*.wav,*.mid)|*.wav;*.mid|"},
    {kMediaImages,
     "Web media (*.jpg,*.gif,*.png)|*.jpg;*.gif;*.png|Other media (*.bmp,*.pcx,*.wmf,*.plt,*.tif)|*.bmp;*.pcx;*.wmf;*.plt;*.tif|"},
    {kMediaVideo, "Video Files (*.avi,*.mpg,*.mov)|*.avi;*.mpg;*.mov|"},
    {kMediaApplications, "Application Files (*.exe,*.com)|*.exe;*.com|"},
    {kMediaDocuments,
     "Document Files (*.doc,*.pdf,*.wp5,*.txt,*.wri)|*.doc;*.pdf;*.wp5;*.txt;*.wri|Multimedia (*.avi,*.mpg,*.wav)|*.avi;*.mpg;*.wav|"
     "Speadsheet (*.xls,*.wrk)|*.xls;*.wrk|PowerPoint (*.ppt,*.pps)|*.ppt;*.pps|All Files (*.*)|*.*|"},
}};

constexpr const char* kRecentSection = "AudioDirs";
constexpr int kRecentKeys = 10;
// Old entries written back; with the new folder in front that makes nine keys, while reading looks
// at ten.
constexpr int kRecentKept = 8;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string BuildFilterText(int32_t kinds) {
  std::string text;
  for (const KindFilters& k : kKindFilters)
    if (kinds & k.kind) text += k.text;
  // The separators are swapped only after joining, since a NUL inside a table text would end the
  // append early. The result contains NULs, so callers must go by its size, not treat it as a C
  // string.
  for (char& c : text)
    if (c == '|') c = '\0';
  return text;
}

std::vector<FileFilter> ParseFilterText(std::string_view text) {
  std::vector<FileFilter> out;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0') {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  // A last piece without a closing NUL still counts. After a closing NUL, start equals the size
  // and no empty piece is added.
  if (start < text.size()) parts.emplace_back(text.substr(start));
  // Pieces are taken two at a time, so a pair with an empty half is skipped without shifting the
  // pairs after it. Writing i + 1 < size also keeps an empty list from underflowing.
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].empty() && !parts[i + 1].empty()) out.push_back({parts[i], parts[i + 1]});
  return out;
}

const char* ChooserTitle(int32_t kinds) {
  // Compares the whole mask, so a combination such as audio with video (5) gets the general title.
  switch (kinds) {
    case kMediaAudio: return "Select Audio File";
    case kMediaImages: return "Select Image File";
    case kMediaVideo: return "Select Video File";
    case kMediaApplications: return "Select Application";
    case kMediaDocuments: return "Select Document";
    default: return "Select Media File";
  }
}

int32_t KindOfFilter(int32_t kinds, int filter) {
  int32_t present[4] = {};
  int count = 0;
  // Collects the kinds in table order; the count test keeps the fifth row from overrunning the
  // array. For audio and video (5) the list is 1, 4, so filter 2 gives 4 and filter 3 gives 0.
  for (const KindFilters& k : kKindFilters)
    if ((kinds & k.kind) && count < 4) present[count++] = k.kind;
  return filter >= 1 && filter <= count ? present[filter - 1] : 0;
}

std::vector<ControlState> ChooserControlStates(int32_t kind, bool enable) {
  using namespace res;
  const bool e = enable;
  std::vector<ControlState> out;
  const bool audio = kind == kMediaAudio, images = kind == kMediaImages, video = kind == kMediaVideo;
  if (audio || images || video) {
    out.push_back({IDC_MC_PLAY, e});
    // For audio, Stop runs opposite to the other controls: with enable false, Play goes off and
    // Stop comes on. For video it follows enable, and for pictures it stays off.
    out.push_back({IDC_MC_STOP, audio ? !e : video ? e : false});
    out.push_back({IDC_MC_EDIT, e});
    out.push_back({IDC_MC_RECORD, audio && e});
    out.push_back({IDC_MC_CONTINUOUS, (audio || video) && e});
    out.push_back({IDC_MC_AUDITION, e});
    for (int id : {IDC_MC_ASPECT, IDC_MC_CENTER, IDC_MC_LINE_ART, IDC_MC_TILE, IDC_MC_ANIMATION})
      out.push_back({id, images && e});
    for (int id : {IDC_MC_AUTO_DISPLAY, IDC_MC_STRETCH}) out.push_back({id, (images || video) && e});
    for (int id : {IDC_MC_STORAGE_GROUP, IDC_MC_RUN_EXTERNALLY}) out.push_back({id, video && e});
  } else if (kind == kMediaApplications || kind == kMediaDocuments) {
    for (int id : {IDC_MC_PLAY, IDC_MC_STOP, IDC_MC_EDIT, IDC_MC_RECORD, IDC_MC_CONTINUOUS, IDC_MC_ASPECT, IDC_MC_CENTER,
                   IDC_MC_LINE_ART, IDC_MC_TILE, IDC_MC_ANIMATION, IDC_MC_AUTO_DISPLAY, IDC_MC_STRETCH,
                   IDC_MC_STORAGE_GROUP, IDC_MC_RUN_EXTERNALLY})
      out.push_back({id, false});
    // The one entry that also clears its box, so a tick left from another kind does not stay on a
    // disabled control.
    out.push_back({IDC_MC_AUDITION, false, true});
  }
  // Added for every kind, so a kind of 0 or a combined mask yields just these five.
  for (int id : {IDC_MC_OK, IDC_MC_CANCEL, IDC_FD_FILE_NAME, IDC_FD_FILE_TYPE, IDC_FD_DRIVES}) out.push_back({id, e});
  return out;
}

std::vector<std::string> ReadRecentFolders() {
  std::vector<std::string> out;
  for (int n = 0; n < kRecentKeys; ++n) {
    std::string folder = platform::GetProfileString(kRecentSection, "Dir" + std::to_string(n), "");
    // A gap ends the list: with Dir2 empty, Dir3 and later are not read.
    if (folder.empty()) break;
    out.push_back(std::move(folder));
  }
  return out;
}

std::string FolderOfPath(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  // The separator itself is dropped, so "C:\clip.wav" gives "C:", and "/clip.wav" gives an empty
  // string like a path with no separator.
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool RememberFolder(const std::string& chosenPath, const std::vector<std::string>& entries) {
  const std::string folder = FolderOfPath(chosenPath);
  // An entry deeper in the same folder also counts: "C:\SOUNDS\OLD" keeps "C:\Sounds" from being
  // written. An empty folder is a prefix of every entry, so it is written only when the list is
  // empty.
  for (const std::string& entry : entries)
    if (StartsWithNoCase(entry, folder)) return false;
  // ReadRecentFolders asks for this key as "Dir0", so the folder comes back only if the profile
  // store ignores letter case in keys.
  platform::WriteProfileString(kRecentSection, "DIR0", folder);
  for (size_t i = 0; i < entries.size() && i < kRecentKept; ++i)
    platform::WriteProfileString(kRecentSection, "Dir" + std::to_string(i + 1), entries[i]);
  return true;
}

std::string UpperExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "C:\v1.2\clip" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return ascii::Upper(path.substr(dot + 1));
}

PlayRoute RoutePlay(const std::string& path, bool fileExists, bool havePreview) {
  const std::string ext = UpperExtension(path);
  // The order of the tests decides: a sound goes to its player even with no preview or no file.
  // Existence is tested before the type, so with a preview a missing file gives kMissing whatever
  // its extension.
  if (ext == "WAV" || ext == "MID") return PlayRoute::kSound;
  if (!havePreview) return PlayRoute::kNothing;
  if (!fileExists) return PlayRoute::kMissing;
  // A substring search: an extension that is part of a listed one is taken as well.
  const std::string_view pictures = "GIF;BMP;JPG;PNG;WMF;EMF;PLT;TIF;", videos = "AVI;MPG;MOV;";
  // The empty test is needed because searching for an empty string succeeds at position 0, which
  // would send files without an extension to the preview.
  if (!ext.empty() && (pictures.find(ext) != std::string_view::npos || videos.find(ext) != std::string_view::npos))
    return PlayRoute::kPreview;
  return PlayRoute::kUnrecognized;
}

bool IsMidiPath(const std::string& path) { return UpperExtension(path) == "MID"; }

// The same two extensions that RoutePlay sends to kSound; a new sound type has to be added in both
// places.
bool IsEditableSound(const std::string& path) {
  const std::string ext = UpperExtension(path);
  return ext == "WAV" || ext == "MID";
}

std::string RecordProbeBytes() {
  corvane::ByteWriter w;
  w.bytes("RIFF");
  w.u32le(0x0001B31E);
  w.bytes("WAVE");
  w.bytes("fmt ");
  // The chunk announces 16 bytes but just three follow, the two of the format tag and one more,
  // which brings the total to 23.
  w.u32le(16);
  w.u16le(1);
  w.u8(0);
  return w.str();
}

std::string RecordProbePath() { return platform::PrivateTempPath("TEST.WAV"); }

}  // namespace media
