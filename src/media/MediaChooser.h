#pragma once
// The media chooser's rules without its window: the filters and title that its kinds of media
// give, which kind a file-type filter stands for, which controls each kind enables, the list of
// recent folders in the profile, where "&Play" sends a file and the probe file that "&Record"
// hands to the sound recorder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// The kinds of media a chooser offers, in any combination.
enum : int32_t {
  kMediaAudio = 1,
  kMediaImages = 2,
  kMediaVideo = 4,
  kMediaApplications = 8,
  kMediaDocuments = 16,
};

// The filter list of the kinds: "name|patterns|" pairs with every "|" made a NUL character.
std::string BuildFilterText(int32_t kinds);

struct FileFilter {
  std::string name;      // "Audio Files (*.wav,*.mid)"
  std::string patterns;  // "*.wav;*.mid"
  bool operator==(const FileFilter&) const = default;
};
// The pairs of a NUL-separated filter list; a name without patterns is dropped.
std::vector<FileFilter> ParseFilterText(std::string_view text);

// "Select Audio File" ... "Select Media File".
const char* ChooserTitle(int32_t kinds);

// The kind that the file-type filter n (1 for the first) stands for: the n-th of the kinds
// present, in the order 1, 2, 4, 8, 16 and at most four of them; 0 when there is no n-th.
int32_t KindOfFilter(int32_t kinds, int filter);

// One control's state after the kind's rule: enabled or not, and whether its box is cleared.
struct ControlState {
  int id;
  bool enabled;
  bool uncheck = false;
  bool operator==(const ControlState&) const = default;
};
// The states the current kind gives the chooser's controls with the enable value E (true
// normally, false while a sound plays); the file dialog's name box, type list and drive list and
// "O&K" and "&Cancel" take E for every kind.
std::vector<ControlState> ChooserControlStates(int32_t kind, bool enable);

// The recent folders of the profile (section "AudioDirs", keys "Dir0" to "Dir9"), up to the first
// empty one.
std::vector<std::string> ReadRecentFolders();
// The folder part of a chosen path: up to its last separator ("\" or "/").
std::string FolderOfPath(const std::string& path);
// Remembers the chosen path's folder unless an entry of the list already begins with it (letter
// case ignored): the folder under "DIR0", then the first eight entries under "Dir1" to "Dir8".
// True when it wrote.
bool RememberFolder(const std::string& chosenPath, const std::vector<std::string>& entries);

// What "&Play" does with a path.
enum class PlayRoute {
  kSound,         // WAV or MID: the sound players
  kPreview,       // a picture or a video for the preview
  kMissing,       // a preview kind whose file is not there: a beep
  kUnrecognized,  // "Unrecognized file type"
  kNothing,       // no preview to show it in
};
// The upper-cased extension of a path (after its last dot, "" when none).
std::string UpperExtension(const std::string& path);
PlayRoute RoutePlay(const std::string& path, bool fileExists, bool havePreview);
// ".MID" goes to the MIDI player, every other sound to the wave player.
bool IsMidiPath(const std::string& path);
// Whether "&Edit" may open the file (a WAV or MID).
bool IsEditableSound(const std::string& path);

// The 23 bytes of the probe "&Record" writes: a RIFF WAVE header cut after its format tag.
std::string RecordProbeBytes();
// Where the probe goes: TEST.WAV in the private temporary folder ("" when there is none).
std::string RecordProbePath();

}  // namespace media
