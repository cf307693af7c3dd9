#pragma once
// How a course wants the score of a test kept and sent: the course settings' tracking block, the
// FTP folder with its user name and password (settings texts D, E and F) and the profile's FTP
// proxy. The first eight are also the keys of the profile section "TRACKING".
#include <cstdint>
#include <string>

struct CTrackingOptions {
  int32_t Track = 0;         // 1: write the tracking file; every other output depends on it
  int32_t EncryptData = 0;   // 1: ".EDF", scrambled (not encrypted); otherwise plain ".TXT"
  int32_t IncludeKey = 0;    // 1: write the header lines
  int32_t ExtendedInfo = 0;  // 1: one line per question
  std::string ScoreDefaultDir;
  int32_t SendEmail = 0;
  std::string EmailRecipient;  // also the sender
  int32_t SendFTP = 0;
  std::string FtpUser;
  std::string FtpPassword;
  std::string FtpAddress;  // "ftp://" folder URL
  std::string FtpProxy;    // empty for none
};
