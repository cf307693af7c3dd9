#pragma once
// The settings that belong to one course: the window size it was made for, its background
// colour, whether it asks for a password, how scores are tracked and sent, the course GUID and a
// few stored texts. The view reads them from the course's "CourseSettings.cfg" (one CRS_CFG
// chunk) when a course opens. Some start from the user's profile (sections "SCREENSIZE" and
// "TRACKING") and are written back there when the record goes. The record is never written into
// the course.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/DataChunk.h"
#include "storage/Guid.h"
#include "storage/TrackingOptions.h"

class CModelView;
class CPmtFile;

inline constexpr char kCourseSettingsFile[] = "CourseSettings.cfg";

// CRS_CFG variable ids.
enum : int32_t {
  DC_CRS_WIDTH = 20001,
  DC_CRS_HEIGHT = 20002,
  DC_CRS_SCREEN_SIZE = 20003,
  DC_CRS_STORED_B = 20010,
  DC_CRS_STORED_A = 20011,
  DC_CRS_PASSWORD = 20012,
  DC_CRS_PASSWORD_CHECK = 20013,
  DC_CRS_ENCRYPT = 20014,
  DC_CRS_INCLUDE_KEY = 20015,
  DC_CRS_EXTENDED_INFO = 20016,
  DC_CRS_TRACK = 20017,
  DC_CRS_SCORE_DIR = 20018,
  DC_CRS_SEND_EMAIL = 20019,
  DC_CRS_SEND_FTP = 20020,
  DC_CRS_EMAIL_RECIPIENT = 20021,
  DC_CRS_TEXT_D = 20022,
  DC_CRS_TEXT_E = 20023,
  DC_CRS_TEXT_F = 20024,
  DC_CRS_FRAME_TEXT = 20025,
  DC_CRS_GUID = 20026,  // 20026 to 20029
  DC_CRS_BKG_COLOR = 20030,
  DC_CRS_COMPRESS = 20031,
  DC_CRS_STORED_C = 20032,
  DC_CRS_SEND_CGI = 20033,
  DC_CRS_CGI_ADDRESS = 20034,
  DC_CRS_META_COUNT = 20039,
  DC_CRS_META_TAG = 21000,
};

class CCourseSettings {
 public:
  static constexpr int32_t kFreeSize = 5;  // the screen-size choice of a sizable frame
  static constexpr int32_t kMaxMetaTags = 1000;

  // Profile defaults, a fresh course GUID, chunk name "CRS_CFG".
  CCourseSettings();
  // Writes the screen size and the tracking options back to the profile.
  virtual ~CCourseSettings();
  CCourseSettings(const CCourseSettings&) = delete;
  CCourseSettings& operator=(const CCourseSettings&) = delete;

  // Everything back to what construction gives (the course file and view stay), so that a
  // course opened after another starts from the defaults and not from the other's values.
  void Reset();

  // Reads "CourseSettings.cfg" into the CRS_CFG chunk; the fields change only with
  // UpdateDataChunk(0). A course without the file keeps the defaults. 0 when the file is there
  // but does not give its CRS_CFG chunk whole (one message said why): the course is refused.
  BOOL LoadFromCourse();
  // The same read into record, for whoever must know before the course opens.
  static BOOL ReadCourseFile(CPmtFile* pmt, CDataChunk& record);
  BOOL UpdateDataChunk(BOOL save);
  void ApplyScreenSize(BOOL warn);
  void SetScreenSize(int32_t width, int32_t height, int32_t choice);
  BOOL SaveToCourse() { return 1; }
  // The tracking block as a test's end hands it to the score writer; texts D, E and F are the
  // FTP address, user name and password, the proxy is the profile's.
  CTrackingOptions GetTrackingOptions() const;
  // One "<meta ...>" line per entry of three fields.
  std::string GetMetaTagsHtml() const;
  // The size of a choice (6: the stored size); -1, -1 for the sizable frame. adjust lowers the height by half the
  // caption height.
  void GetScreenDimensions(int32_t choice, int32_t& width, int32_t& height, BOOL adjust,
                           int32_t captionHeight = 0) const;

  CPmtFile* m_pPmtFile = nullptr;
  CModelView* m_pView = nullptr;
  CDataChunk m_chunk;
  std::vector<std::string> m_metaTags;
  int32_t m_nWidth = 640;
  int32_t m_nHeight = 480;
  int32_t m_nScreenSize = 0;
  int32_t m_nStoredA = -1;
  int32_t m_nStoredB = 0;
  int32_t m_nPasswordCheck = -1;
  int32_t m_nStoredC = -1;
  int32_t m_bPasswordRequired = 0;
  std::string m_strFrameText;
  int32_t m_bEncryptData = 0;
  int32_t m_bIncludeKey = 0;
  int32_t m_bExtendedInfo = 0;
  int32_t m_bTrack = 0;
  std::string m_strScoreFolder;
  int32_t m_bSendEmail = 0;
  std::string m_strEmailRecipient;
  int32_t m_bSendCgi = 0;
  std::string m_strCgiAddress;
  int32_t m_bCompressPages = 0;
  int32_t m_bSendFtp = 0;
  std::string m_strTextD;
  std::string m_strTextE;
  std::string m_strTextF;
  std::string m_strFtpProxy;
  int32_t m_nBackgroundColour = 0;
  CGuid m_guid;
  BOOL m_bGuidStored = 0;
};
