/*
 * Holds the settings of one course and moves them between three places: the CRS_CFG chunk of the
 * course file, the member fields and the user's profile. Reset fills the fields from the profile
 * and fixed defaults, ReadCourseFile fetches the chunk, and UpdateDataChunk copies between chunk
 * and fields in either direction. ApplyScreenSize then sizes the frame and warns about unsuitable
 * displays. The destructor writes the screen and tracking values back to the profile, where the
 * next Reset finds them.
 */
#include "storage/CourseSettings.h"

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/Settings.h"
#include "foundation/TextUtil.h"
#include "foundation/TraceChannel.h"
#include "platform/ProfileStore.h"
#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "storage/ModelView.h"
#include "storage/PmtFile.h"

namespace {

constexpr uint32_t kMsgFile = 73000;

constexpr char kScreen[] = "SCREENSIZE";
constexpr char kTracking[] = "TRACKING";

// The stored integers and texts in the writer's order; texts marked `clears` become empty when
// their variable is missing, the others keep their value.
struct IntField {
  // The tables pair a chunk variable with a pointer to a member, used as this->*f.field. The BOOL
  // members fit in the same table only because BOOL and int32_t are the same type.
  int32_t id;
  int32_t CCourseSettings::*field;
};
struct TextField {
  int32_t id;
  std::string CCourseSettings::*field;
  bool clears;
};

const IntField kIntFields[] = {
    {DC_CRS_WIDTH, &CCourseSettings::m_nWidth},
    {DC_CRS_HEIGHT, &CCourseSettings::m_nHeight},
    {DC_CRS_SCREEN_SIZE, &CCourseSettings::m_nScreenSize},
    {DC_CRS_BKG_COLOR, &CCourseSettings::m_nBackgroundColour},
    {DC_CRS_COMPRESS, &CCourseSettings::m_bCompressPages},
    {DC_CRS_STORED_B, &CCourseSettings::m_nStoredB},
    {DC_CRS_STORED_A, &CCourseSettings::m_nStoredA},
    {DC_CRS_PASSWORD, &CCourseSettings::m_bPasswordRequired},
    {DC_CRS_PASSWORD_CHECK, &CCourseSettings::m_nPasswordCheck},
    {DC_CRS_STORED_C, &CCourseSettings::m_nStoredC},
    {DC_CRS_TRACK, &CCourseSettings::m_bTrack},
    {DC_CRS_ENCRYPT, &CCourseSettings::m_bEncryptData},
    {DC_CRS_INCLUDE_KEY, &CCourseSettings::m_bIncludeKey},
    {DC_CRS_EXTENDED_INFO, &CCourseSettings::m_bExtendedInfo},
};

const TextField kTextFields[] = {
    {DC_CRS_SCORE_DIR, &CCourseSettings::m_strScoreFolder, true},
    {DC_CRS_EMAIL_RECIPIENT, &CCourseSettings::m_strEmailRecipient, true},
    {DC_CRS_CGI_ADDRESS, &CCourseSettings::m_strCgiAddress, false},
    {DC_CRS_TEXT_D, &CCourseSettings::m_strTextD, true},
    {DC_CRS_TEXT_E, &CCourseSettings::m_strTextE, true},
    {DC_CRS_TEXT_F, &CCourseSettings::m_strTextF, true},
    {DC_CRS_FRAME_TEXT, &CCourseSettings::m_strFrameText, false},
};

// Kept apart from kIntFields because the writer puts these three between the texts. Saving names
// them one by one, so a switch added here must also be added to the save branch of
// UpdateDataChunk.
const IntField kLateIntFields[] = {
    {DC_CRS_SEND_EMAIL, &CCourseSettings::m_bSendEmail},
    {DC_CRS_SEND_CGI, &CCourseSettings::m_bSendCgi},
    {DC_CRS_SEND_FTP, &CCourseSettings::m_bSendFtp},
};

constexpr char kMetaSeparator = '\x7F';

// Splits at each separator and keeps empty parts: two separators give three fields, a trailing one
// gives an empty last field, and an empty entry gives one empty field.
std::vector<std::string> SplitFields(const std::string& entry) {
  std::vector<std::string> fields(1);
  for (char c : entry) {
    if (c == kMetaSeparator)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

}  // namespace

CCourseSettings::CCourseSettings() { Reset(); }

// Values taken from a course end up in the profile here and become the starting values of later
// settings objects. Password, frame text, GUID and the TextD to TextF fields are not written.
CCourseSettings::~CCourseSettings() {
  // Each profile write stores the whole profile; a value that is already there is left alone.
  auto writeInt = [](const char* section, const char* key, int32_t value) {
    // The default passed is the complement of the value, so it can never equal it: for 0 the
    // default is -1. A missing key therefore reads as different and gets written.
    if (platform::GetProfileInt(section, key, ~value) != value) platform::WriteProfileInt(section, key, value);
  };
  auto writeText = [](const char* section, const char* key, const std::string& value) {
    // The added "?" makes the default differ from any value, the empty one included, so a missing
    // key is written here too.
    if (platform::GetProfileString(section, key, value + "?") != value) platform::WriteProfileString(section, key, value);
  };
  writeInt(kScreen, "ScreenSize", m_nScreenSize);
  writeInt(kScreen, "Width", m_nWidth);
  writeInt(kScreen, "Height", m_nHeight);
  writeInt(kTracking, "Track", m_bTrack);
  writeInt(kTracking, "EncryptData", m_bEncryptData);
  writeInt(kTracking, "IncludeKey", m_bIncludeKey);
  writeInt(kTracking, "ExtendedInfo", m_bExtendedInfo);
  writeText(kTracking, "ScoreDefaultDir", m_strScoreFolder);
  // Spelt "SendEMail" here and "SendEmail" where it is read; profile names ignore case.
  writeInt(kTracking, "SendEMail", m_bSendEmail);
  writeText(kTracking, "EmailRecipient", m_strEmailRecipient);
  writeInt(kTracking, "SendCgi", m_bSendCgi);
  writeText(kTracking, "CGIAddress", m_strCgiAddress);
  writeInt(kTracking, "SendFTP", m_bSendFtp);
}

// Leaves m_pPmtFile and m_pView alone; the owner sets those. The profile supplies screen and
// tracking values, while password, frame text and GUID get fixed values so that they cannot pass
// from one course to the next.
void CCourseSettings::Reset() {
  m_chunk = CDataChunk();
  m_chunk.SetName("CRS_CFG");
  m_metaTags.clear();
  m_nWidth = platform::GetProfileInt(kScreen, "Width", 640);
  m_nHeight = platform::GetProfileInt(kScreen, "Height", 480);
  m_nScreenSize = platform::GetProfileInt(kScreen, "ScreenSize", 0);
  m_nStoredA = -1;
  m_nStoredB = 0;
  m_nPasswordCheck = -1;
  m_nStoredC = -1;
  m_bPasswordRequired = 0;
  m_strFrameText = "Halvenworks";
  m_bEncryptData = platform::GetProfileInt(kTracking, "EncryptData", 0);
  m_bIncludeKey = platform::GetProfileInt(kTracking, "IncludeKey", 0);
  m_bExtendedInfo = platform::GetProfileInt(kTracking, "ExtendedInfo", 0);
  m_bTrack = platform::GetProfileInt(kTracking, "Track", 0);
  m_strScoreFolder = platform::GetProfileString(kTracking, "ScoreDefaultDir", "C:\\");
  m_bSendEmail = platform::GetProfileInt(kTracking, "SendEmail", 0);
  m_strEmailRecipient = platform::GetProfileString(kTracking, "EmailRecipient", "");
  m_bSendCgi = platform::GetProfileInt(kTracking, "SendCgi", 0);
  m_strCgiAddress = platform::GetProfileString(kTracking, "CGIAddress", "");
  m_bCompressPages = 0;
  m_bSendFtp = platform::GetProfileInt(kTracking, "SendFTP", 0);
  m_strTextD.clear();
  m_strTextE.clear();
  m_strTextF.clear();
  // The proxy comes from the program's own setting; UpdateDataChunk neither reads nor stores it.
  m_strFtpProxy = g_ScoringFtpProxy.GetValue();
  m_nBackgroundColour = 0;
  m_guid = CGuid(1);
  m_bGuidStored = 0;
}

// Returns a copy of the tracking values, so later changes to the settings do not reach options
// already handed out. The CGI switch and address are not part of it.
CTrackingOptions CCourseSettings::GetTrackingOptions() const {
  CTrackingOptions o;
  o.Track = m_bTrack;
  o.EncryptData = m_bEncryptData;
  o.IncludeKey = m_bIncludeKey;
  o.ExtendedInfo = m_bExtendedInfo;
  o.ScoreDefaultDir = m_strScoreFolder;
  o.SendEmail = m_bSendEmail;
  o.EmailRecipient = m_strEmailRecipient;
  o.SendFTP = m_bSendFtp;
  // The three neutrally named texts of the record serve as FTP address, user and password.
  o.FtpAddress = m_strTextD;
  o.FtpUser = m_strTextE;
  o.FtpPassword = m_strTextF;
  o.FtpProxy = m_strFtpProxy;
  return o;
}

// Returns 1 with the record replaced, or 1 with it untouched when there is no course file or the
// course does not list the settings. Returns 0 after telling the user when the settings exist but
// cannot be read whole. The record may already be replaced when damage follows it, so a caller
// must not use it after a 0.
BOOL CCourseSettings::ReadCourseFile(CPmtFile* pmt, CDataChunk& record) {
  CAppFile file;
  file.SetMode(CAppFile::kSubfile);
  if (!pmt) return 1;
  if (!file.OpenInCourse(pmt, kCourseSettingsFile, CFile::modeRead)) {
    // A course without the record has the defaults; one whose directory lists it but whose
    // sectors cannot be followed would lose its password the same way.
    if (pmt->LookupName(kCourseSettingsFile) < 0) return 1;
    Trace("CCourseSettings: %s is listed but cannot be opened", kCourseSettingsFile);
    AppMessageBoxF(kMsgFile + 10, platform::kMbIconStop, "Can't open %s.", kCourseSettingsFile);
    return 0;
  }
  CFileStatus status;
  if (!file.GetStatus(status)) {
    AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "Can't get data file status for %s.", kCourseSettingsFile);
    return 0;
  }
  std::vector<uint8_t> buffer;
  try {
    // The buffer is 32 zero bytes longer than the file: 100 bytes of settings give 132, and the
    // chunk reader is handed all of them.
    buffer.assign(static_cast<size_t>(status.m_size) + 32, 0);
  } catch (const std::bad_alloc&) {
    AppMessageBox(kMsgFile + 2, "Can't allocate memory for page.", platform::kMbIconStop);
    return 0;
  }
  const size_t got = file.Read(buffer.data(), static_cast<size_t>(status.m_size));
  file.Close();
  // A short read has to stop here, since the rest of the buffer is still zeros and would be parsed
  // as if it were file content.
  if (got != static_cast<size_t>(status.m_size)) {
    Trace("CCourseSettings: %s holds %zu bytes, %zu of them read", kCourseSettingsFile,
          static_cast<size_t>(status.m_size), got);
    AppMessageBoxF(kMsgFile + 10, platform::kMbIconStop, "Can't open %s.", kCourseSettingsFile);
    return 0;
  }

  // The record carries the course's password: a file that is there but does not give it whole
  // must not leave the defaults (no password) in its place.
  bool found = false, said = false;
  CChunkStreamReader reader(buffer);
  // Reads to the end even after the record is found, so later damage still refuses the file and
  // unknown chunks on either side are reported.
  for (;;) {
    CDataChunk chunk;
    CChunkStreamReader::Result r = reader.Next(chunk);
    if (r == CChunkStreamReader::kEnd) break;
    if (r != CChunkStreamReader::kChunk) {
      Trace("CCourseSettings: %s damaged at %s", kCourseSettingsFile, reader.Damage().c_str());
      // A chunk whose header does not fit the file has no name to give.
      if (r == CChunkStreamReader::kBadCrc)
        AppMessageBoxF(kMsgFile + 3, platform::kMbIconStop, "Bad CRC on page chunk: %s.", chunk.GetName().c_str());
      else
        AppMessageBoxF(kMsgFile + 10, platform::kMbIconStop, "Can't open %s.", kCourseSettingsFile);
      return 0;
    }
    if (chunk.GetName() == "CRS_CFG") {
      // If several CRS_CFG chunks are present, the last one wins.
      record = chunk;
      found = true;
    } else {
      AppMessageBoxF(kMsgFile + 4, platform::kMbIconStop, "Unknown Chunk [%s]", chunk.GetName().c_str());
      said = true;
    }
  }
  if (found) return 1;
  Trace("CCourseSettings: %s holds no CRS_CFG chunk", kCourseSettingsFile);
  // When an unknown chunk has already been reported, the user gets no second box, but the result
  // is still 0.
  if (!said) AppMessageBoxF(kMsgFile + 10, platform::kMbIconStop, "Can't open %s.", kCourseSettingsFile);
  return 0;
}

// Replaces just the chunk; the fields keep their old values until UpdateDataChunk(0) runs.
BOOL CCourseSettings::LoadFromCourse() { return ReadCourseFile(m_pPmtFile, m_chunk); }

// With save set, copies the fields into the chunk; otherwise copies the chunk into the fields.
// Neither direction touches the course file. Fields absent from the chunk mostly keep what Reset
// gave them, so Reset has to come before reading another course.
BOOL CCourseSettings::UpdateDataChunk(BOOL save) {
  CDataChunk& c = m_chunk;
  if (save) {
    c.SetName("CRS_CFG");
    for (const IntField& f : kIntFields) c.SetInt(f.id, this->*f.field);
    c.SetString(DC_CRS_SCORE_DIR, m_strScoreFolder);
    c.SetInt(DC_CRS_SEND_EMAIL, m_bSendEmail);
    c.SetString(DC_CRS_EMAIL_RECIPIENT, m_strEmailRecipient);
    c.SetInt(DC_CRS_SEND_CGI, m_bSendCgi);
    c.SetString(DC_CRS_CGI_ADDRESS, m_strCgiAddress);
    c.SetInt(DC_CRS_SEND_FTP, m_bSendFtp);
    c.SetString(DC_CRS_TEXT_D, m_strTextD);
    c.SetString(DC_CRS_TEXT_E, m_strTextE);
    c.SetString(DC_CRS_TEXT_F, m_strTextF);
    c.SetString(DC_CRS_FRAME_TEXT, m_strFrameText);
    c.SetInt(DC_CRS_META_COUNT, static_cast<int32_t>(m_metaTags.size()));
    // Tags take consecutive ids from DC_CRS_META_TAG, so the third tag is stored under
    // DC_CRS_META_TAG + 2; the count saved above tells the reader how many to look up.
    for (size_t i = 0; i < m_metaTags.size(); ++i) c.SetString(DC_CRS_META_TAG + static_cast<int32_t>(i), m_metaTags[i]);
    int32_t d[4];
    m_guid.GetAsInts(d[0], d[1], d[2], d[3]);
    for (int k = 0; k < 4; ++k) c.SetInt(DC_CRS_GUID + k, d[k]);
    return 1;
  }

  // Without a stored record (a course without "CourseSettings.cfg") the values stay as they
  // are; reading an empty record would clear the score folder and the e-mail recipient and
  // carry the cleared values into the profile.
  if (!c.HasBuffer()) return 1;
  for (const IntField& f : kIntFields) c.GetInt(f.id, this->*f.field);
  for (const IntField& f : kLateIntFields) c.GetInt(f.id, this->*f.field);
  for (const TextField& f : kTextFields) {
    if (!c.LookupString(f.id, this->*f.field) && f.clears) (this->*f.field).clear();
  }
  m_metaTags.clear();
  int32_t count = 0;
  c.GetInt(DC_CRS_META_COUNT, count);
  // A damaged count must not make the reader build millions of entries.
  count = std::clamp(count, 0, kMaxMetaTags);
  // Declared outside the loop, so an entry whose variable is missing repeats the one before it:
  // with the second of three missing, A and C are read as A, A, C.
  std::string previous;
  for (int32_t i = 0; i < count; ++i) {
    c.LookupString(DC_CRS_META_TAG + i, previous);
    m_metaTags.push_back(previous);
  }
  // One value over its limit replaces all three, so size and choice stay consistent: a stored 1600
  // x 900 becomes 640 x 480 with choice 0. The limits of 1280 x 1024 match the largest fixed size
  // in GetScreenDimensions.
  if (m_nScreenSize > 6 || m_nWidth > 1280 || m_nHeight > 1024) {
    m_nScreenSize = 0;
    m_nWidth = 640;
    m_nHeight = 480;
  }
  int32_t d[4];
  // Starts from the current GUID so that a missing part keeps its present value instead of being
  // left uninitialised.
  m_guid.GetAsInts(d[0], d[1], d[2], d[3]);
  int found = 0;
  for (int k = 0; k < 4; ++k) found += c.GetInt(DC_CRS_GUID + k, d[k]) ? 1 : 0;
  m_guid.SetFromInts(d[0], d[1], d[2], d[3]);
  // Counts as stored only when all four parts were in the chunk; three out of four still change
  // m_guid but leave this flag 0.
  m_bGuidStored = found == 4 ? 1 : 0;
  return 1;
}

// The frame is sized on each call; the display checks run only when warn is exactly 1. Call it
// after UpdateDataChunk(0), which fills the size and limits it.
void CCourseSettings::ApplyScreenSize(BOOL warn) {
  if (m_pView) m_pView->SizeMainFrame(m_nWidth, m_nHeight, m_nScreenSize);
  if (warn != 1) return;
  // Without a view the checks use the defaults of DisplayInfo.
  DisplayInfo display = m_pView ? m_pView->GetDisplayInfo() : DisplayInfo{};
  // One dimension that is too small is enough: a 1024 x 768 course on a 1280 x 720 display gives
  // the message. A freely sized course asks for no particular display and is left out.
  if (m_nScreenSize != kFreeSize &&
      (display.width < static_cast<uint32_t>(m_nWidth) || display.height < static_cast<uint32_t>(m_nHeight)))
    AppMessageBoxF(kMsgFile + 5, platform::kMbIconExclamation,
                   "This course is best viewed with\na Windows display size of %u x %u",
                   static_cast<unsigned>(m_nWidth), static_cast<unsigned>(m_nHeight));
  // Depth gives at most one of these two boxes: 4 bits takes the first, 8 bits the second, and 16
  // or more neither.
  if (display.bitsPerPixel < 8)
    AppConfirmBox(kMsgFile + 6,
                  "It is recommended to run this program with at\nleast a 256 color VGA display and driver.\nImages "
                  "will not be displayed correctly.",
                  platform::kMbOk, "ScreenColorDepth");
  else if (display.bitsPerPixel == 8)
    AppConfirmBox(kMsgFile + 7,
                  "It appears that this computer is running in\n256 color mode.  Some images may appear washed\nout, "
                  "and text window transparancy will be disabled.",
                  platform::kMbOk, "ScreenColorDepth256");
  // 96 pixels per inch passes silently, 120 gets the large-font text, and other values, such as
  // 144, get the non-standard one.
  if (display.pixelsPerInch == 120)
    AppConfirmBox(kMsgFile + 8,
                  "The Windows system font is set to LARGE FONTS.\nLarge font systems are NOT SUPPORTED.  All\ndialog "
                  "box controls will be displayed incorrectly.\nPlease reconfigure Windows to use SMALL FONTS.",
                  platform::kMbOk | platform::kMbIconStop, "LargeFonts");
  else if (display.pixelsPerInch != 96)
    AppConfirmBox(kMsgFile + 9,
                  "Windows is configured to use a NON-STANDARD system\nfont size. Only Small Font systems are "
                  "supported.  All\ndialog box controls will be displayed incorrectly.\nPlease reconfigure Windows "
                  "to use SMALL FONTS.",
                  platform::kMbOk | platform::kMbIconStop, "StrangeFonts");
}

// Only stores the values: the frame keeps its size until ApplyScreenSize, and the limits checked
// when a chunk is read are not applied here.
void CCourseSettings::SetScreenSize(int32_t width, int32_t height, int32_t choice) {
  m_nWidth = width;
  m_nHeight = height;
  m_nScreenSize = choice;
}

// Builds one line per tag from attribute, its value and content: the fields name, author and Ann
// give <meta name="author" content="Ann">.
std::string CCourseSettings::GetMetaTagsHtml() const {
  std::string html;
  for (const std::string& entry : m_metaTags) {
    std::vector<std::string> fields = SplitFields(entry);
    // The format below needs exactly three fields, so an entry with more or fewer is left out.
    // Escaping comes after the split, so it works on each field separately.
    if (fields.size() != 3) continue;
    for (std::string& f : fields) EscapeForMetaText(f);
    html += FormatText("<meta %s=\"%s\" content=\"%s\">", fields[0].c_str(), fields[1].c_str(), fields[2].c_str());
    html += "\r\n";
  }
  return html;
}

// Translates a screen choice into a size without changing the settings; choice 6 stands for the
// stored width and height, and unlisted choices fall back to 640 x 480.
void CCourseSettings::GetScreenDimensions(int32_t choice, int32_t& width, int32_t& height, BOOL adjust,
                                          int32_t captionHeight) const {
  switch (choice) {
    case 6: width = m_nWidth, height = m_nHeight; break;
    case 1: width = 800, height = 600; break;
    case 2: width = 1024, height = 768; break;
    case 3: width = 1152, height = 864; break;
    case 4: width = 1280, height = 1024; break;
    // Returns at once so that the caption adjustment cannot alter the -1 that marks a free size.
    case kFreeSize: width = -1, height = -1; return;
    default: width = 640, height = 480; break;
  }
  // Takes off half the caption height, rounded down: with a caption of 19, a height of 480 becomes
  // 471.
  if (adjust) height -= captionHeight / 2;
}
