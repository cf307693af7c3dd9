#pragma once
// The multimedia cache of one open course as the view keeps it: a folder of its own next to the
// course, named by the course's whole file name, with a private per-user folder as the fallback,
// and the folder taken away again when the last copy closes. The folder next to the course is
// used only when this cache made it or it holds nothing but the cache's own files: a folder the
// author keeps there under that name is never written to, and nothing in it is ever deleted.
#include <string>

#include "storage/MultimediaCache.h"

// The cache folder of a course file: its whole path with ".cache" added ("Safety.vcc" ->
// "Safety.vcc.cache"), so that "Safety.vcc" and "Safety.bak" never share one; "" for a name
// without an extension, such as a packaged program, whose cache then goes to the private fallback
// folder.
std::string CourseCacheFolder(const std::string& coursePath);

// The folder name used in the private fallback place: the course file's whole name, "-" and 16
// hexadecimal digits taken from its absolute path, so that courses of one name in different
// folders never share one ("BADCACHE" for a name that cannot be a folder's, without a course).
std::string CourseCacheTitle(const std::string& coursePath);

class CPmtFile;

// The build of the sub-file `name` of the open course, as the cache records it: the course file
// this object has open (not whatever lies at its path now: an author may have rebuilt it since)
// and the sub-file's directory record. All zero when either cannot be had.
MMCacheBuild CourseSubfileBuild(CPmtFile* course, const std::string& name);

// Opens the cache of the course (for a packaged copy the program's own path), creating folder and
// index when they are new; first next to the course, else in a folder named after the course
// inside this user's private temporary folder (mode 0700). 1 when the cache is open; after a
// failure the user has been told.
BOOL OpenCourseCache(CMultimediaCache& cache, const std::string& coursePath);

// The same without waiting for another copy of the program that holds the cache's lock:
// CMultimediaCache::kOpenBusy then (try again later), else 1 or 0 as OpenCourseCache. Without
// `besideCourse` the folder next to the course is passed over for the private fallback (the user
// gave up waiting for it).
int TryOpenCourseCache(CMultimediaCache& cache, const std::string& coursePath, bool besideCourse = true);

// Counts this copy out (the last one clears the cache and deletes its index), then removes the
// cache folder when it is empty. Nothing when the cache is not open.
void CloseCourseCache(CMultimediaCache& cache);

// Closes every cache this process has open, as CloseCourseCache does: for a program that ends
// without taking its windows down (its display went away).
void CloseEveryCourseCache();

// Clears the caches in the private fallback place that no running player holds (left by players
// that were killed) and takes their folders away; a player calls it as it starts.
void ClearEndedFallbackCaches();
