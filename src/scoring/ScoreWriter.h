#pragma once
// The writer a finished test's score goes through: totals, the tracking file, the mailed report
// and the upload, installed into the score record at start-up.
#include <functional>
#include <string>

#include "storage/ScoreRecord.h"
#include "scoring/ScoreFile.h"

// Writes, mails and uploads one run's score as the options ask (the record's written flag is
// the caller's). 1 when everything asked for was done; every failure is told to the learner and
// ends only its own part.
BOOL WriteScoreOutputs(CScoreRecord& record, const CTrackingOptions& options);

// Whether a tracking file's mail or upload is under way: from the start of the mail (or of the
// question for its server) to the end of the upload, the messages about either included.
bool ScoreOutputsSending();

// Called each time the last mail or upload under way has ended (on the thread that sent it, in
// the writer's own call, before it returns).
void SetScoreOutputsSentHandler(std::function<void()> sent);

// The FTP folder URL (the blanks around it left out) with "/" and the file's name (no folder)
// appended. The name goes at the end of the folder's path as the transfer reads it: an address
// the transfer can read has nothing after its path (a "#" or an "@" there is refused).
std::string UploadUrl(const std::string& ftpAddress, const std::string& trackingPath);

// Why the score upload does not send to the FTP folder address ("" when it does): the address as
// UploadUrl completes it with a tracking file's name, read by the transfer's own reader
// (net::FtpAddressProblem). An empty address is never sent.
std::string UploadAddressProblem(const std::string& ftpAddress);

// Installs WriteScoreOutputs as the writer of CScoreRecord::WriteScore.
void InstallScoreWriter();
