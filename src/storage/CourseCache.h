#pragma once
// The multimedia cache of one open course as the view keeps it: the folder next to the course
// (the course path without its extension), with a private per-user folder as the fallback when
// nothing can be made there, and the folder taken away again when the last copy closes.
#include <string>

#include "storage/MultimediaCache.h"

// The cache folder of a course file: its path without its extension ("Safety.vcc" -> "Safety");
// "" for a name without one, such as a packaged program, whose cache then goes to the private
// fallback folder.
std::string CourseCacheFolder(const std::string& coursePath);

// The folder name used in the private fallback place: the course file's title, "BADCACHE"
// without a course.
std::string CourseCacheTitle(const std::string& coursePath);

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
