// The media chooser's rules: filters and titles by kind, the kind a filter stands for, the
// controls each kind leaves usable, the recent folders and where "&Play" sends a file.
#include "media/MediaChooser.h"

#include <gtest/gtest.h>

#include "platform/PrivateTemp.h"
#include "platform/ProfileStore.h"
#include "resources/MediaDialogIds.h"

namespace media {
namespace {

// Builds the filter text and parses it back, so a name test here exercises BuildFilterText and
// ParseFilterText together. The patterns are dropped; a test that cares about them has to parse
// the text itself.
std::vector<std::string> FilterNames(int32_t kinds) {
  std::vector<std::string> names;
  for (const FileFilter& f : ParseFilterText(BuildFilterText(kinds))) names.push_back(f.name);
  return names;
}

// The names come in a fixed order set by the kind, not by how the bits are combined. One kind may
// add several filters: images alone give "Web media" and "Other media", so audio, images and video
// make four names out of three kinds. Kinds 0 gives an empty list.
TEST(MediaChooserRules, FiltersFollowTheKindsInTheirOrder) {
  struct Case {
    int32_t kinds;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {kMediaVideo, {"Video Files (*.avi,*.mpg,*.mov)"}},
      {kMediaAudio | kMediaImages | kMediaVideo,
       {"Audio Files (*.wav,*.mid)", "Web media (*.jpg,*.gif,*.png)", "Other media (*.bmp,*.pcx,*.wmf,*.plt,*.tif)",
        "Video Files (*.avi,*.mpg,*.mov)"}},
      {kMediaApplications | kMediaDocuments,
       {"Application Files (*.exe,*.com)", "Document Files (*.doc,*.pdf,*.wp5,*.txt,*.wri)",
        "Multimedia (*.avi,*.mpg,*.wav)", "Speadsheet (*.xls,*.wrk)", "PowerPoint (*.ppt,*.pps)", "All Files (*.*)"}},
      {0, {}},
  };
  // The kinds value is streamed as the failure message, since the loop would otherwise not tell
  // which case failed.
  for (const Case& c : cases) EXPECT_EQ(FilterNames(c.kinds), c.names) << c.kinds;
  // The list is the system's: pairs separated by NUL characters, no "|" left.
  const std::string text = BuildFilterText(kMediaAudio);
  // The length is passed because a string built from the bare literal would stop at its first NUL.
  // It adds up as 25 characters of name, a NUL, 11 characters of patterns and a closing NUL: 25 +
  // 1 + 11 + 1 = 38.
  EXPECT_EQ(text, std::string("Audio Files (*.wav,*.mid)\0*.wav;*.mid\0", 38));
}

TEST(MediaChooserRules, WebMediaMatchesPngFiles) {
  const std::vector<FileFilter> filters = ParseFilterText(BuildFilterText(kMediaImages));
  // A fatal check: with a wrong count the test ends here and does not index a filter that is
  // absent.
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].patterns, "*.jpg;*.gif;*.png");
}

// A kind has a title of its own only when it stands alone. A mixture such as 3 (audio and images)
// and the empty set 0 both fall back to "Select Media File".
TEST(MediaChooserRules, TitleByKinds) {
  const std::pair<int32_t, const char*> cases[] = {
      {1, "Select Audio File"},  {2, "Select Image File"}, {4, "Select Video File"},  {8, "Select Application"},
      {16, "Select Document"},   {3, "Select Media File"}, {0, "Select Media File"}, {31, "Select Media File"},
  };
  for (const auto& [kinds, title] : cases) EXPECT_STREQ(ChooserTitle(kinds), title) << kinds;
}

// The filter number starts at 1 and counts the kinds present, from the lowest bit up. With 31 all
// five kinds are present: filter 4 gives applications, while 5 is past the limit and gives 0.
// Filter 0 gives 0 too.
TEST(MediaChooserRules, TheNthKindPresentAtMostFour) {
  struct Case {
    int32_t kinds;
    int filter;
    int32_t kind;
  };
  const Case cases[] = {
      {kMediaVideo, 1, kMediaVideo},
      {kMediaAudio | kMediaImages | kMediaVideo, 1, kMediaAudio},
      // "Other media" is the third filter and so stands for the third kind, video.
      {kMediaAudio | kMediaImages | kMediaVideo, 3, kMediaVideo},
      {kMediaAudio | kMediaImages | kMediaVideo, 4, 0},
      {31, 4, kMediaApplications},
      {31, 5, 0},
      {kMediaImages, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOfFilter(c.kinds, c.filter), c.kind) << c.kinds << " " << c.filter;
}

// Looks a control up by id and returns whether it is enabled. An id without a state records a test
// failure as well as returning false, so a case that expects "disabled" cannot pass just because
// the control is missing. In that case uncheck keeps its old value.
bool StateOf(const std::vector<ControlState>& states, int id, bool* uncheck = nullptr) {
  for (const ControlState& s : states)
    if (s.id == id) {
      if (uncheck) *uncheck = s.uncheck;
      return s.enabled;
    }
  ADD_FAILURE() << "no state for " << id;
  return false;
}

// For audio the enable flag swaps two buttons: true gives Play without Stop, false gives Stop
// without Play. Video differs, as its Stop is usable with enable true as well. The OK button stays
// usable for documents although Play does not.
TEST(MediaChooserRules, ControlsPerKind) {
  using namespace res;
  struct Case {
    int32_t kind;
    bool enable;
    int id;
    bool enabled;
  };
  const Case cases[] = {
      {kMediaAudio, true, IDC_MC_PLAY, true},          {kMediaAudio, true, IDC_MC_STOP, false},
      {kMediaAudio, false, IDC_MC_STOP, true},         {kMediaAudio, false, IDC_MC_PLAY, false},
      {kMediaAudio, true, IDC_MC_RECORD, true},        {kMediaAudio, true, IDC_MC_ASPECT, false},
      {kMediaAudio, true, IDC_MC_CONTINUOUS, true},    {kMediaImages, true, IDC_MC_STOP, false},
      {kMediaImages, true, IDC_MC_TILE, true},         {kMediaImages, true, IDC_MC_RECORD, false},
      {kMediaImages, true, IDC_MC_STRETCH, true},      {kMediaImages, true, IDC_MC_RUN_EXTERNALLY, false},
      {kMediaVideo, true, IDC_MC_STOP, true},          {kMediaVideo, true, IDC_MC_RUN_EXTERNALLY, true},
      {kMediaVideo, true, IDC_MC_STORAGE_GROUP, true}, {kMediaVideo, true, IDC_MC_LINE_ART, false},
      {kMediaVideo, true, IDC_MC_AUTO_DISPLAY, true},  {kMediaDocuments, true, IDC_MC_PLAY, false},
      {kMediaApplications, true, IDC_MC_EDIT, false},  {kMediaDocuments, true, IDC_MC_OK, true},
      {kMediaAudio, false, IDC_FD_FILE_NAME, false},   {kMediaVideo, true, IDC_FD_DRIVES, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StateOf(ChooserControlStates(c.kind, c.enable), c.id), c.enabled) << c.kind << " " << c.enable << " " << c.id;
  // Starts false so that the true expected below must come from the documents' state; the audio
  // lookup must then overwrite that true with false.
  bool uncheck = false;
  EXPECT_FALSE(StateOf(ChooserControlStates(kMediaDocuments, true), IDC_MC_AUDITION, &uncheck));
  EXPECT_TRUE(uncheck) << "documents clear the audition box";
  EXPECT_TRUE(StateOf(ChooserControlStates(kMediaAudio, true), IDC_MC_AUDITION, &uncheck));
  EXPECT_FALSE(uncheck);
  // Kind 0 touches only the file dialog's boxes and the two closing buttons.
  EXPECT_EQ(ChooserControlStates(0, true).size(), 5u);
}

// Dir4 is left empty while Dir5 is filled, so the reader must return the four folders before the
// gap and never reach "/m/5".
TEST(MediaChooserRules, RecentFoldersStopAtTheFirstEmptyKey) {
  // Blanks all ten keys first, because a value left by an earlier write would lengthen the list
  // that is read back.
  for (int n = 0; n < 10; ++n) platform::WriteProfileString("AudioDirs", "Dir" + std::to_string(n), "");
  for (int n : {0, 1, 2, 3, 5}) platform::WriteProfileString("AudioDirs", "Dir" + std::to_string(n), "/m/" + std::to_string(n));
  EXPECT_EQ(ReadRecentFolders(), (std::vector<std::string>{"/m/0", "/m/1", "/m/2", "/m/3"}));
}

// The file's folder goes to Dir0 and the entries move down one key: "/a" to Dir1 and so on to "/h"
// in Dir8. The ninth entry, "/i", is dropped and Dir9 is not written, which is why "/old/nine"
// closes the list.
TEST(MediaChooserRules, RememberingAFolderPutsItFirst) {
  for (int n = 0; n < 10; ++n) platform::WriteProfileString("AudioDirs", "Dir" + std::to_string(n), "");
  platform::WriteProfileString("AudioDirs", "Dir9", "/old/nine");
  const std::vector<std::string> entries = {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"};
  EXPECT_TRUE(RememberFolder("/media/sounds/ding.wav", entries));
  std::vector<std::string> expected = {"/media/sounds", "/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/old/nine"};
  EXPECT_EQ(ReadRecentFolders(), expected) << "eight entries follow; the key for 9 keeps its value";
  // A folder that an entry begins with (letter case ignored) adds nothing.
  EXPECT_FALSE(RememberFolder("/MEDIA/sounds/other.wav", {"/media/sounds/more", "/x"}));
  // The refused folder must leave the stored list as it was, so a false result also means that no
  // key changed.
  EXPECT_EQ(ReadRecentFolders(), expected);
}

// The cases fix which test wins. A sound is routed by its extension even when the file does not
// exist and preview is off, whereas a missing picture gives kMissing and an existing one without
// preview gives kNothing. In "/p.d/noext" the dot belongs to the folder, so the file counts as
// having no extension.
TEST(MediaChooserRules, WherePlaySendsAFile) {
  struct Case {
    const char* path;
    bool exists, preview;
    PlayRoute route;
  };
  const Case cases[] = {
      {"/s/ding.wav", true, true, PlayRoute::kSound},      {"/s/tune.MID", false, false, PlayRoute::kSound},
      {"/p/a.png", true, true, PlayRoute::kPreview},       {"/p/a.jpg", false, true, PlayRoute::kMissing},
      {"/p/a.mov", true, true, PlayRoute::kPreview},       {"/p/a.txt", true, true, PlayRoute::kUnrecognized},
      {"/p/a.png", true, false, PlayRoute::kNothing},      {"/p/a.IF", true, true, PlayRoute::kPreview},
      {"/p.d/noext", true, true, PlayRoute::kUnrecognized},
  };
  for (const Case& c : cases) EXPECT_EQ(RoutePlay(c.path, c.exists, c.preview), c.route) << c.path;
  EXPECT_TRUE(IsMidiPath("/x/Tune.mid"));
  EXPECT_FALSE(IsMidiPath("/x/tune.wav"));
  EXPECT_TRUE(IsEditableSound("/x/a.WAV"));
  EXPECT_FALSE(IsEditableSound("/x/a.png"));
}

// The probe stops inside the format chunk: 8 bytes of RIFF tag and size, 8 of "WAVEfmt ", 4 of
// chunk length and 3 more make 23. The last byte is the first half of the channel count.
TEST(MediaChooserRules, TheRecordProbeIsACutWaveHeaderInThePrivateFolder) {
  const std::string bytes = RecordProbeBytes();
  // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
  const std::string expected("RIFF\x1E\xB3\x01\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00", 23);
  EXPECT_EQ(bytes, expected);
  const std::string path = RecordProbePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path, platform::PrivateTempDir() + "/TEST.WAV");
}

}  // namespace
}  // namespace media
