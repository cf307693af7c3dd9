#pragma once
// The small images of the table of contents, the index's topic list and the bookmark list.
#include <QIcon>

enum class NavIcon {
  kCourse,     // table of contents, level 0
  kBook,       // level 1
  kChapter,    // level 2: a chapter, or a page without chapter
  kPage,       // level 3
  kTopicNone,  // the index's image 0 (unused by the listing)
  kTopic,      // the index's image 1: a page of a keyword
  kBookmark,   // a bookmark row
};

QIcon NavigationIcon(NavIcon kind);
