#pragma once
// Bookmarks: pages the learner marked, kept in a file next to the course (extension BMK) so they
// survive to a later run. The file is the framework archive form: a 16-bit record count, then per
// record two length-prefixed titles, the book id and the page GUID as four 32-bit integers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "storage/Guid.h"

class CBookMark {
 public:
  CBookMark();  // with a newly created GUID

  // Stores the four fields in file order.
  void Store(corvane::ByteWriter& out) const;
  // Reads them back; false when the bytes end early or a length is malformed.
  bool Load(corvane::ByteReader& in);

  std::string m_strBookTitle;
  std::string m_strPageTitle;
  uint32_t m_dwBookId = 0;
  CGuid m_guid;
};

// The archive's string form: a length byte below 255, else 0xFF and a 16-bit length below
// 0xFFFE, else 0xFF, 0xFFFF and a 32-bit length; then the bytes, no terminator.
void WriteArchiveString(corvane::ByteWriter& out, const std::string& text);
bool ReadArchiveString(corvane::ByteReader& in, std::string& text);

// The bookmark list and its file, as the bookmark dialog keeps them. The file is written only when
// the list changed since it was read, never over a file that did not read as a bookmark list
// whole (another program's file of that name, a list cut short), and always through a new file
// beside it that takes its place (beside the file a link leads to). Another copy of the program
// may have written the file meanwhile: what it added or deleted stays so.
class CBookMarkList {
 public:
  // FALSE when the file cannot be opened or ends early or holds garbage; the bookmarks read
  // before that point are appended all the same.
  BOOL LoadBookmarks();
  // Writes the bookmarks. After LoadBookmarks, only the marks added and deleted since are
  // applied to what the file holds now, and nothing is written when there are none. FALSE when
  // the file holds something else than a whole bookmark list, or it cannot be written whole (the
  // file as it was stays then).
  BOOL SaveBookmarks();

  // The file bytes of a list of bookmarks (more than 65,535 cannot be counted and are not stored).
  static std::string Encode(const std::vector<std::unique_ptr<CBookMark>>& marks);

  std::string m_strFileName = "test.bmk";
  std::vector<std::unique_ptr<CBookMark>> m_bookmarks;

 private:
  // How the file stood when LoadBookmarks read it.
  enum class Read { notYet, noFile, list, other };
  Read m_read = Read::notYet;
  std::vector<std::string> m_loaded;  // each mark read, in its file bytes
};

// Where a course's bookmarks live: the course path with its extension replaced by ".BMK" (added
// when the name has none, as a packaged copy's program) when that file exists or can be created
// there; otherwise PrivateBookMarkFileName.
std::string BookMarkFileName(const std::string& coursePath);
// The lasting home of the bookmarks of a course whose folder takes no file (a share, a disc, an
// installed copy): in this user's data folder (platform::UserDataDir), "HalvenWorks/bookmarks",
// made with mode 0700, a file named by the course's whole file name and a hash of its absolute
// path, so that courses of one name in two folders keep their own lists ("" when there is no such
// folder).
std::string PrivateBookMarkFileName(const std::string& coursePath);
