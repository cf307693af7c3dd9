#pragma once
// Documents handed to the desktop. A document taken out of the course for the desktop's program
// (a viewer, an editor) must outlive the course: the media cache goes when the course closes, and
// the program the desktop starts may read the file only a moment later, or save it long after.
// Each document handed away is copied into a folder of its own under "handed-away" in this user's
// private folder (platform::PrivateTempDir), keeping its name, so that two courses' documents of
// one name never meet and no copy ever replaces another. Closing a course leaves them; a player
// that starts clears the copies that nothing has touched for kHandedAwayKeepDays.
#include <cstdint>
#include <string>

inline constexpr int kHandedAwayKeepDays = 7;

// The folder that holds the documents handed away ("" without a private folder).
std::string HandedAwayDir();

// Copies the file at `source` into a new folder of its own under HandedAwayDir(), under the
// source's file name, and gives the copy's path in *copy. False (nothing left behind) when the
// copy cannot be made.
bool HandAwayCopy(const std::string& source, std::string* copy);

// Removes the copies HandAwayCopy made whose document, folder and record are all older than
// keepDays days at `now` (seconds since 1970), with their folders. Only what HandAwayCopy made
// goes: a file someone else put in such a folder keeps it. The number of documents removed.
int ClearOldHandedAway(int keepDays, int64_t now);
