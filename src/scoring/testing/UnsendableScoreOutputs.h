#pragma once
// Test helper: the ways out of a score (the upload, the mail) as a course's settings give them,
// the ones the player cannot send and one of each that it sends. The course builder's test reads
// each row as a description and expects the refusal at its line; the player's test hands the same
// values to the score writer against real servers and expects the player to send nothing.
#include <string>
#include <vector>

namespace scoreoutputtest {

struct OutputsRow {
  const char* what;
  int sendFtp;
  // The folder address; "PORT" stands for the test server's port, "WRAPPED" for that port plus
  // 65536 (what a reader that keeps a port in 16 bits would take for it).
  const char* address;
  int sendEmail;
  const char* recipient;
  // The line of the description the builder refuses (0: it builds), and its message.
  int line;
  const char* message;
};

// The settings block first: "settings", "track 1", then send-email, email-recipient, send-ftp and
// ftp-address as far as the row gives them, one line each.
inline const std::vector<OutputsRow>& OutputsRows() {
  static const std::vector<OutputsRow> rows = {
      {"no ftp://", 1, "127.0.0.1:PORT/scores", 0, "", 4,
       "ftp-address: an address begins with ftp:// (ftp://host/folder)."},
      {"a #", 1, "ftp://127.0.0.1:PORT/C#/scores", 0, "", 4, "ftp-address: a # ends an address: a folder's # is written %23."},
      {"a bad port", 1, "ftp://127.0.0.1:WRAPPED/scores", 0, "", 4, "ftp-address: a port is a number from 1 to 65535."},
      {"a blank host", 1, "ftp://:PORT/scores", 0, "", 4, "ftp-address: the address names no host (ftp://host/folder)."},
      {"empty with send-ftp 1", 1, "", 0, "", 3,
       "send-ftp 1 needs an ftp-address to upload the score to (ftp://host/folder)"},
      {"send-email 1 without a recipient", 0, "", 1, "", 3,
       "send-email 1 needs an email-recipient to mail the score to (coach@example.org)"},
      // What the player sends: the same folder written as it should be, a mail with its recipient.
      {"an address that is sent", 1, "ftp://127.0.0.1:PORT/scores", 0, "", 0, ""},
      {"a mail with its recipient", 0, "", 1, "coach@example.org", 0, ""},
  };
  return rows;
}

// The row's address for a server at port.
inline std::string AddressAt(const OutputsRow& row, int port) {
  std::string address = row.address;
  const struct {
    std::string mark;
    int value;
  } marks[] = {{"WRAPPED", port + 65536}, {"PORT", port}};
  for (const auto& m : marks) {
    const size_t at = address.find(m.mark);
    if (at != std::string::npos) address.replace(at, m.mark.size(), std::to_string(m.value));
  }
  return address;
}

// The row as a description of a whole course (its settings and one book).
inline std::string DescriptionOf(const OutputsRow& row, int port) {
  std::string text = "settings\n  track 1\n";
  if (row.sendEmail) text += "  send-email " + std::to_string(row.sendEmail) + "\n";
  if (*row.recipient) text += std::string("  email-recipient \"") + row.recipient + "\"\n";
  if (row.sendFtp) text += "  send-ftp " + std::to_string(row.sendFtp) + "\n";
  if (*row.address) text += "  ftp-address \"" + AddressAt(row, port) + "\"\n";
  return text + "end\nbook A.NAV\n  page\n    title \"One\"\n  end\nend\n";
}

}  // namespace scoreoutputtest
