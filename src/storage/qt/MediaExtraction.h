#pragma once
// How the view gets a sub-file of the course out as a disk file for a player or viewer: through
// the multimedia cache, copied once with the copy-progress dialog and found there afterwards.
#include <string>

#include "storage/MultimediaCache.h"

class CPmtFile;
class QWidget;

// Makes the cache keep the interface painting while it waits for a lock another copy of the
// program holds: each 100 ms pause runs the event loop (user input waits) instead of sleeping.
// Off the interface thread it still sleeps. Installing it again changes nothing.
void InstallCacheLockWait();

// Extracts the sub-file `name` of the course into the cache (opened first when it is not; the
// course path decides its folder) and gives the cache file's path. 1 when the file is there: it
// was cached already, or it was copied and registered now. 0 when the cache cannot be opened or
// locked, the course has no such sub-file, or the copy failed or was cancelled; a partly written
// file is removed then. `view` is repainted after a copy (none: nothing is).
BOOL ExtractMediaToCache(CMultimediaCache& cache, CPmtFile* course, const std::string& coursePath,
                         const std::string& name, std::string& cachePath, QWidget* view);
