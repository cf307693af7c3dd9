/*
 * Exercises the word index CIndexTable, from cutting text into words to storing, loading, listing
 * and searching them. The text tests build a table in memory and read it back through ListAll,
 * where RecordingIndex catches the words and pages that a walk puts out. The file tests save an
 * index or plant 18-byte records in a course's sub-file, load them, and compare listings and trace
 * messages, so that damage is pinned to a byte offset. The search tests check match counts,
 * captured output and visited nodes. A table needs SetCourseFile before Load can find its
 * sub-file.
 */
#include "storage/IndexTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "storage/PmtFile.h"
#include "storage/PmtTestCourse.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/BoundedChild.h"
#include "testsupport/TestEnv.h"

namespace {

// Collects what a walk hands to the output operations.
class RecordingIndex : public CIndexTable {
 public:
  explicit RecordingIndex(CIndexTable& source) : CIndexTable(source) {}
  std::vector<std::pair<std::string, std::vector<int>>> words;

 protected:
  // Opens an entry with an empty page list. The pages that follow attach to the entry opened last,
  // so a word without pages stays visible in the result.
  void OutputWordText(const char* word, int32_t terminator) override {
    words.push_back({word, {}});
    current = terminator;
  }
  // A page that arrives before any word is dropped, since back() on an empty vector is undefined.
  void OutputPage(uint16_t page, int32_t) override {
    if (!words.empty()) words.back().second.push_back(page);
  }
  int32_t current = -1;
};

using Listing = std::vector<std::pair<std::string, std::vector<int>>>;

// Passes neither a draw target nor a second argument: the overrides in RecordingIndex take the
// output, so nothing has to be drawn.
Listing ListAll(CIndexTable& table) {
  RecordingIndex view(table);
  view.ListWords(nullptr, nullptr);
  return view.words;
}

// The fields stand in the order they are stored. Two bytes for ch and four times four for the
// links make the 18 bytes that the offsets below count in.
struct Record {
  int16_t ch;
  int32_t parent, lower, equal, higher;
};

// Writes field by field in little-endian order instead of copying the structs, whose padding after
// ch would otherwise get into the bytes. A link of -1 leads nowhere.
std::string Records(const std::vector<Record>& records) {
  corvane::ByteWriter w;
  for (const Record& r : records) {
    w.i16le(r.ch);
    w.i32le(r.parent);
    w.i32le(r.lower);
    w.i32le(r.equal);
    w.i32le(r.higher);
  }
  return w.str();
}

// A course holding one sub-file, opened for reading.
struct Course {
  // Uses EXPECT because the fatal ASSERT macros cannot be used in a constructor. A failed setup is
  // therefore reported, but the test body still runs.
  explicit Course(const pmttest::Subfiles& subfiles, bool writable = false) {
    path = testenv::MakeTempDir("idx") + "/c.vcc";
    EXPECT_TRUE(pmttest::MakeCourse(path, subfiles));
    EXPECT_TRUE(pmt.OpenFile(path, writable ? 1 : 0));
    EXPECT_TRUE(pmt.LoadTables());
  }
  std::string path;
  // Tables are given the address of this member, so a test declares its Course before the tables
  // that use it and they are destroyed first.
  CPmtFile pmt;
};

TEST(IndexTableText, TokensAreCutFoldedAndFiltered) {
  // Blanks separate the pieces, and a piece is cut at its first period, line break or 0x15:
  // "end.Next" gives "end" and nothing for "Next". Without allowNonLetters a piece holding
  // anything but letters is dropped whole, so "(cold)" does not turn into "cold". A GUID in braces
  // is dropped even when non-letters are allowed.
  struct Case {
    const char* text;
    int allowNonLetters;
    Listing expected;
  } cases[] = {
      {"end.Next", 0, {{"end", {4}}}},
      {"line\r\nNext", 0, {{"line", {4}}}},
      {"Cat cat CAT", 0, {{"cat", {4}}}},
      {"  two   blanks  ", 0, {{"blanks", {4}}, {"two", {4}}}},
      {"2000 don't (cold) fine", 0, {{"fine", {4}}}},
      {"2000 don't (cold) fine", 1, {{"(cold)", {4}}, {"2000", {4}}, {"don't", {4}}, {"fine", {4}}}},
      {"{12345678-1234-1234-1234-123456789ABC} word", 1, {{"word", {4}}}},
      {"stop\x15here", 0, {{"stop", {4}}}},
      // Windows-1252's letters are letters, kept in its lower case ("Grüße Übung Prüfung" as
      // Python's "grüße übung prüfung".encode("cp1252")); bytes from 0x80 up sort first.
      {"Gr\xFC\xDF" "e \xDC" "bung PR\xDC" "FUNG", 0, {{"\xFC" "bung", {4}}, {"gr\xFC\xDF" "e", {4}}, {"pr\xFC" "fung", {4}}}},
      {"\xC9l\xE8ve \x8C" "UVRE c\x9C" "ur \x9F", 0, {{"\x9C" "uvre", {4}}, {"\xE9l\xE8ve", {4}}, {"\xFF", {4}}, {"c\x9C" "ur", {4}}}},
      // Signs are no letters: the multiplication and division signs, the euro, a curly apostrophe.
      {"a\xD7" "b a\xF7" "b 5\x80 l\x92\xE9t\xE9 ok", 0, {{"ok", {4}}}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CIndexTable table(0);
    table.SetAllowNonLetters(c.allowNonLetters);
    std::string text = c.text;
    table.AddText(text, 4);
    EXPECT_EQ(ListAll(table), c.expected);
    EXPECT_FALSE(table.WalkFailed());
  }
}

TEST(IndexTableText, WordsComeOutInSignedByteOrderWithSortedPages) {
  CIndexTable table(0);
  table.SetAllowNonLetters(1);
  for (auto [text, page] : std::vector<std::pair<std::string, int>>{
           {"cats", 5}, {"cat", 2}, {"dog", 9}, {"cat", 9}, {"cat", 2}, {"\xE9t\xE9", 1}, {"cats", 1}}) {
    table.AddText(text, static_cast<uint16_t>(page));
  }
  // Bytes from 0x80 up compare as negative values, so they sort before every ASCII letter.
  Listing expected = {{"\xE9t\xE9", {1}}, {"cat", {2, 9}}, {"cats", {1, 5}}, {"dog", {9}}};
  // As a signed byte 0xE9 is 233 - 256 = -23, which is below 'c' at 99. "cat" was added for pages
  // 2, 9 and 2 again, and lists 2 and 9 once each.
  EXPECT_EQ(ListAll(table), expected);
  EXPECT_EQ(table.Contains("cat"), 1);
  // "ca" is a path in the tree but no word ends there, and "catsup" runs on past the end of
  // "cats". Being reachable by letters is not enough: a word counts only where it was terminated.
  EXPECT_EQ(table.Contains("ca"), 0);
  EXPECT_EQ(table.Contains("catsup"), 0);
  EXPECT_EQ(table.Find(""), -1);
  EXPECT_EQ(table.Find("zebra"), -1);
  // Node 0 takes the first byte of the first word.
  ASSERT_NE(table.NodeAt(0), nullptr);
  EXPECT_EQ(table.NodeAt(0)->m_cChar, 'c');
  EXPECT_EQ(table.IndexOf(table.NodeAt(3)), 3);
  // The index one past the last node answers null, and a null node answers -1, so the two
  // conversions agree on what "no node" is.
  EXPECT_EQ(table.NodeAt(table.GetNodeCount()), nullptr);
  EXPECT_EQ(table.IndexOf(nullptr), -1);
}

TEST(IndexTableText, PagesAddedOutOfOrderListAscendingOnce) {
  CIndexTable table(0);
  for (int page : {5, 2, 9, 2}) {
    std::string word = "word";
    table.AddWord(word, static_cast<uint16_t>(page), 0);
  }
  EXPECT_EQ(ListAll(table), (Listing{{"word", {2, 5, 9}}}));
}

TEST(IndexTableText, ExclusionListFoldsCaseAndTakesOnlyLetterWords) {
  auto exclude = std::make_unique<CIndexTable>(0);
  std::string list = "THE And don't";
  // This table is left without SetAllowNonLetters, so "don't" does not get into the exclusion
  // list. That is why the word survives in the main index below.
  exclude->AddText(list, 0);
  CIndexTable table(0);
  table.SetAllowNonLetters(1);
  // Ownership passes with release(): the test does not delete the exclusion table afterwards.
  table.SetExcludeTable(exclude.release());
  std::string text = "The cat and don't the";
  table.AddText(text, 1);
  EXPECT_EQ(ListAll(table), (Listing{{"cat", {1}}, {"don't", {1}}}));
  std::string forced = "The";
  // The last argument 1 adds the word although the exclusion list holds it. The other calls pass
  // 0.
  table.AddWord(forced, 2, 1);
  EXPECT_EQ(table.Contains("the"), 1);
}

TEST(IndexTableText, ExclusionFileLinesJoinWithBlanks) {
  const std::string path = testenv::MakeTempDir("idx") + "/ExcludeList.txt";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before ReadAll opens it.
  std::ofstream(path, std::ios::binary) << "The\r\nAND\nof";
  CIndexTextFile file;
  file.ReadAll(path);
  // CR LF and a bare LF each turn into one blank, and the last line gets one too although it has
  // no line end. Without the blanks neighbouring lines would fuse into words such as "TheAND".
  EXPECT_EQ(file.m_strText, "The AND of ");
  auto exclude = std::make_unique<CIndexTable>(0);
  file.AddToIndex(*exclude, 0);
  CIndexTable table(0);
  table.SetExcludeTable(exclude.release());
  std::string text = "the Joy of and toys";
  table.AddText(text, 1);
  EXPECT_EQ(ListAll(table), (Listing{{"joy", {1}}, {"toys", {1}}}));
  // A file that cannot be read must empty the text; otherwise the words of the previous file would
  // be indexed again.
  file.ReadAll(path + ".missing");
  EXPECT_EQ(file.m_strText, "");
}

TEST(IndexTableFile, SavedIndexLoadsBackWithRecordsAsWritten) {
  Course course(pmttest::Subfiles{{"MAIN.NAV", "x"}}, true);
  CIndexTable built(0);
  built.SetCourseFile(&course.pmt);
  // Over 100 records, so the writer sends more than one batch.
  std::string text;
  // Makes 26 * 3 = 78 different words, "aax" to "zcx", each closed by a blank so that it is cut
  // off from the next.
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'c'; ++b) text += std::string{a, b, 'x', ' '};
  built.AddText(text, 3);
  ASSERT_GT(built.GetNodeCount(), 100);
  ASSERT_EQ(built.Save(IndexSubfileName("MAIN.NAV")), 1);

  CPmtSubfile sub(&course.pmt);
  ASSERT_TRUE(sub.Open("MAIN.IDX"));
  std::string stored(sub.GetLength(), '\0');
  ASSERT_EQ(sub.Read(stored.data(), static_cast<uint32_t>(stored.size())), stored.size());
  // Comparing the whole sub-file with the bytes in memory shows that no record is lost, doubled or
  // moved where one batch ends and the next begins.
  EXPECT_EQ(stored, built.StoredBytes());
  EXPECT_EQ(stored.size(), 18u * static_cast<size_t>(built.GetNodeCount()));

  CIndexTable loaded(1);
  loaded.SetCourseFile(&course.pmt);
  ASSERT_EQ(loaded.Load("MAIN.IDX"), 1);
  EXPECT_EQ(loaded.GetNodeCount(), built.GetNodeCount());
  EXPECT_EQ(loaded.GetFirstBlockSize(), built.GetNodeCount());
  Listing words = ListAll(loaded);
  ASSERT_EQ(words.size(), 78u);
  EXPECT_EQ(words.front(), (std::pair<std::string, std::vector<int>>{"aax", {3}}));
  EXPECT_EQ(words.back().first, "zcx");
}

TEST(IndexTableFile, EmptyIndexIsOneRecordAndListsOneEmptyWord) {
  CIndexTable table(0);
  std::string text = "123 ... {}";
  table.AddText(text, 1);
  // Without any word the table still stores a record: character 0 and four links of -1, 18 bytes
  // in all.
  EXPECT_EQ(table.StoredBytes(), Records({{0, -1, -1, -1, -1}}));

  Course course(pmttest::Subfiles{{"MAIN.IDX", table.StoredBytes()}});
  CIndexTable loaded(1);
  loaded.SetCourseFile(&course.pmt);
  ASSERT_EQ(loaded.Load("MAIN.IDX"), 1);
  // Once loaded, that record looks like a terminator with no parent and no page, which is why the
  // walk reports one word of no letters instead of an empty list.
  EXPECT_EQ(ListAll(loaded), (Listing{{"", {}}}));
}

TEST(IndexTableFile, MissingIndexReportsNotBuiltAndLeavesAUsableTable) {
  Course course(pmttest::Subfiles{{"MAIN.NAV", "x"}});
  // Has to exist before ReadIndexOrReport runs, because the box it is to record comes up inside
  // that call.
  storagetest::MessageRecorder messages;
  CIndexTable table(1);
  table.SetCourseFile(&course.pmt);
  EXPECT_EQ(ReadIndexOrReport(table, IndexSubfileName("MAIN.NAV")), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Index has not been built.");
  // The type carries other flags besides the icon, so it is masked before comparing.
  EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  std::string word = "after";
  table.AddWord(word, 1, 0);
  EXPECT_EQ(ListAll(table), (Listing{{"after", {1}}}));

  // Without a course file nothing is opened, not even a disk file of that name.
  CIndexTable orphan(1);
  // course.path names a file that does exist on disk, so the 0 shows that the name was not tried
  // as a disk path.
  EXPECT_EQ(orphan.Load(course.path), 0);
}

// a: node 0 'a' -> 1 terminator -> 2 page 7; a correct two-word tree is the base of the cases.
// The stored tree of the words "a", "aa", ... of count letters, as the index builder links them:
// for each length k a letter node (its parent the letter before), a terminator whose equal link
// holds its page (1) and whose higher link goes on to the next letter.
std::string ChainOfLongerWords(int count) {
  std::vector<Record> records;
  for (int k = 0; k < count; ++k) {
    // Each word adds three records. For k = 2 the letter is record 6, its terminator 7 and its
    // page 8, and the letter's parent is record 3, the letter of the word before.
    const int32_t letter = 3 * k, terminator = letter + 1, page = letter + 2;
    records.push_back({'a', k > 0 ? letter - 3 : -1, -1, terminator, -1});
    // A terminator has character 0, which sorts below 'a', so the next letter hangs on its higher
    // link. The last terminator has -1 there, which ends the chain.
    records.push_back({0, letter, -1, page, k + 1 < count ? letter + 3 : -1});
    records.push_back({1, -1, -1, -1, -1});
  }
  return Records(records);
}

// A word of up to 255 bytes lists; a longer one is damage, said where its terminator lies, and
// the listing ends there.
TEST(IndexTableFile, WordsLongerThan255BytesAreDamage) {
  const std::string monitorPath = testenv::MakeTempDir("idx-long-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  // 254 and 255 lie within the limit, 256 is the first length beyond it, and 300 shows that the
  // listing stops at the first word that is too long.
  for (int count : {254, 255, 256, 300}) {
    SCOPED_TRACE(count);
    Course course(pmttest::Subfiles{{"MAIN.IDX", ChainOfLongerWords(count)}});
    CIndexTable table(1);
    table.SetCourseFile(&course.pmt);
    ASSERT_EQ(table.Load("MAIN.IDX"), 1);
    const Listing listing = ListAll(table);
    const int listed = std::min(count, 255);
    // Fatal on purpose, because the loop below indexes the listing up to this size.
    ASSERT_EQ(listing.size(), static_cast<size_t>(listed));
    for (int k = 0; k < listed; ++k) {
      EXPECT_EQ(listing[static_cast<size_t>(k)].first, std::string(static_cast<size_t>(k + 1), 'a'));
      EXPECT_EQ(listing[static_cast<size_t>(k)].second, std::vector<int>{1});
    }
    RecordingIndex view(table);
    view.ListWords(nullptr, nullptr);
    EXPECT_EQ(view.WalkFailed(), count > 255);
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("CIndexTable: ");
    // The second listing says it again; the first is the one read here.
    if (count > 255) {
      // The first word that is too long has 256 letters, so k = 255 and its terminator is record 3
      // * 255 + 1 = 766. At 18 bytes a record that is offset 13788.
      const std::string at = std::to_string((3 * 255 + 1) * 18);
      ASSERT_TRUE(traced);
      EXPECT_EQ(*traced, "CIndexTable: MAIN.IDX damaged at offset " + at +
                             " (the word ending at this record is longer than 255 bytes at offset " + at + ")");
      EXPECT_EQ(table.WordOf(3 * 255 + 1), "");
    } else {
      EXPECT_FALSE(traced) << *traced;
    }
    // Drains the repeated messages, so that the first one read for the next count belongs to that
    // count.
    while (monitor.ReceiveTextFrom("CIndexTable: ")) {
    }
    // The last word within the limit can still be rebuilt from its terminator: for 254 letters
    // that is record 3 * 253 + 1 = 760.
    EXPECT_EQ(table.WordOf(3 * (listed - 1) + 1), std::string(static_cast<size_t>(listed), 'a'));
  }
}

// An index of the words "a" to 20,000 letters (a megabyte of records) lists in a few megabytes
// and a moment of processor time, with every word the listing hands on kept (as the Index
// window's list keeps them): rebuilding each word whole would cost 200 MB and minutes.
TEST(IndexTableFile, AnIndexOfVeryLongWordsListsWithinBounds) {
  if (testenv::kAddressLimitImpossible) GTEST_SKIP() << "an address-space limit cannot hold a sanitizer build";
  // 20,000 words of three 18-byte records make 1,080,000 bytes. The course is built out here, so
  // only loading and listing run inside the bounded function.
  Course course(pmttest::Subfiles{{"MAIN.IDX", ChainOfLongerWords(20000)}});
  // Each step returns its own code, which tells a failure apart: 2 the load, 3 a walk that did not
  // report the damage, 4 a wrong number of words. 0 is success.
  testenv::ExpectWithinBounds(64ull << 20, 10, [&course] {
    CIndexTable table(1);
    table.SetCourseFile(&course.pmt);
    if (table.Load("MAIN.IDX") != 1) return 2;
    RecordingIndex view(table);
    view.ListWords(nullptr, nullptr);
    if (!view.WalkFailed()) return 3;
    return view.words.size() == 255 ? 0 : 4;
  });
}

TEST(IndexTableFile, DamagedIndexIsReadWithoutCrashOrEndlessWalk) {
  // Records 0 to 2 hold "a" on page 7 and records 3 to 5 hold "b" on page 8. Record 0 reaches "b"
  // through its higher link, 3.
  const std::vector<Record> good = {{'a', -1, -1, 1, 3}, {0, 0, -1, 2, -1}, {7, -1, -1, -1, -1},
                                    {'b', -1, -1, 4, -1}, {0, 3, -1, 5, -1}, {8, -1, -1, -1, -1}};
  // Replaces one record in a copy, so each case differs from the intact tree in that record alone.
  auto with = [&](int node, Record r) {
    std::vector<Record> v = good;
    v[static_cast<size_t>(node)] = r;
    return Records(v);
  };
  // Two kinds of damage are kept apart. A link outside the table ends its branch quietly: with a
  // higher link of 99 among six records, "a" is listed and "b" is not. A link that leads back into
  // the tree makes the walk fail, but what was listed before it stays.
  struct Case {
    const char* name;
    std::string bytes;
    Listing expected;
    bool walkFails;
    std::set<int> loop;  // the records the planted loop runs through
  } cases[] = {
      {"intact", Records(good), {{"a", {7}}, {"b", {8}}}, false, {}},
      {"partial last record", Records(good) + std::string(10, '\x01'), {{"a", {7}}, {"b", {8}}}, false, {}},
      {"zero length", "", {}, false, {}},
      {"higher link out of range", with(0, {'a', -1, -1, 1, 99}), {{"a", {7}}}, false, {}},
      {"negative equal link", with(3, {'b', -1, -1, -7, -1}), {{"a", {7}}}, false, {}},
      {"page link out of range", with(1, {0, 0, -1, 1000000, -1}), {{"a", {}}, {"b", {8}}}, false, {}},
      {"parent out of range", with(4, {0, 77, -1, 5, -1}), {{"a", {7}}, {"", {8}}}, false, {}},
      {"higher link to itself", with(3, {'b', -1, -1, 4, 3}), {{"a", {7}}, {"b", {8}}}, true, {3}},
      {"equal link back to root", with(4, {'b', 3, -1, 0, -1}), {{"a", {7}}}, true, {0, 3, 4}},
      {"page tree cycle", with(5, {8, -1, 5, -1, -1}), {{"a", {7}}, {"b", {}}}, true, {5}},
      {"parent chain cycle", with(3, {'b', 4, -1, 4, -1}), {{"a", {7}}}, true, {3, 4}},
  };
  const std::string monitorPath = testenv::MakeTempDir("idx-trace") + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Course course(pmttest::Subfiles{{"MAIN.IDX", c.bytes}});
    CIndexTable table(1);
    table.SetCourseFile(&course.pmt);
    ASSERT_EQ(table.Load("MAIN.IDX"), 1);
    // Only the cut record is damage the load can place: behind six whole records of 18 bytes.
    const std::optional<std::string> traced = monitor.ReceiveTextFrom("CIndexTable: ");
    if (c.bytes.size() % 18 != 0) {
      ASSERT_TRUE(traced);
      EXPECT_EQ(*traced, "CIndexTable: MAIN.IDX damaged at offset 108 (needs 18 bytes at offset 108, 10 remain)");
    } else {
      EXPECT_FALSE(traced) << *traced;
    }
    // Walks through a view of its own instead of ListAll, because the failure flag is read from
    // the view that did the walk.
    RecordingIndex view(table);
    view.ListWords(nullptr, nullptr);
    EXPECT_EQ(view.words, c.expected);
    EXPECT_EQ(view.WalkFailed(), c.walkFails);
    // A listing that meets a loop says where: at a record the loop runs through (offsets of
    // 18-byte records from the sub-file's start).
    const std::optional<std::string> loopTrace = monitor.ReceiveTextFrom("CIndexTable: ");
    if (c.walkFails) {
      ASSERT_TRUE(loopTrace);
      bool named = false;
      // Which record of a loop is met again depends on the walk, so any of them is accepted. With
      // the equal link back to the root the loop runs 0, 3, 4 and 0 again, at offsets 0, 54 and
      // 72.
      for (int record : c.loop)
        named |= *loopTrace == "CIndexTable: MAIN.IDX damaged at offset " + std::to_string(record * 18) +
                                   " (the tree's links loop back to this record at offset " +
                                   std::to_string(record * 18) + ")";
      EXPECT_TRUE(named) << *loopTrace;
    } else {
      EXPECT_FALSE(loopTrace) << *loopTrace;
    }
    // Lookups over the same links end too.
    EXPECT_EQ(table.Contains("zz"), 0);
    std::string word = "c";
    // No result is checked here: adding a word follows the same damaged links and only has to
    // return.
    table.AddWord(word, 1, 0);
  }
}

TEST(IndexTableNames, SubfileNameAndPrefixSelection) {
  EXPECT_EQ(IndexSubfileName("MAIN.NAV"), "MAIN.IDX");
  EXPECT_EQ(IndexSubfileName("B12.nav"), "B12.IDX");
  const std::vector<std::string> list = {"apple", "cab", "cat", "cats", "dog"};
  // The answer is the position of the first entry that starts with the typed text, whatever its
  // case: "ca" stops at "cab", 1, and "CAT" at "cat", 2. Text longer than every fitting entry, or
  // no text, gives -1.
  struct Case {
    const char* typed;
    int expected;
  } cases[] = {{"ca", 1}, {"CAT", 2}, {"cats", 3}, {"catsup", -1}, {"x", -1}, {"", -1}, {"D", 4}};
  for (const Case& c : cases) EXPECT_EQ(SelectFirstWithPrefix(list, c.typed), c.expected) << c.typed;
  // The letters of Windows-1252 in either case (the learner types "ÜB" for "übung").
  const std::vector<std::string> accented = {"\xFC" "bung", "gr\xFC\xDF" "e", "pr\xFC" "fung", "\x9C" "uvre"};
  // The list is deliberately out of index order, as 0x9C would sort before 0xFC, so the choice
  // must not rely on sorting. "PRU" finds nothing because a plain U does not stand for the
  // accented letter.
  const Case accentedCases[] = {{"\xDC" "B", 0}, {"\xFC", 0}, {"GR\xDC\xDF", 1}, {"PR\xDC", 2}, {"PRU", -1}, {"\x8C", 3}};
  for (const Case& c : accentedCases) EXPECT_EQ(SelectFirstWithPrefix(accented, c.typed), c.expected) << c.typed;
}

}  // namespace

namespace {

// Numbers the pages from 1 in argument order, so a repeated word collects several: {"b", "a", "a"}
// puts "b" on page 1 and "a" on 2 and 3. The caller owns the result.
CIndexTable* Table(std::initializer_list<const char*> words) {
  auto* table = new CIndexTable(0);
  uint16_t page = 1;
  for (const char* w : words) {
    std::string word = w;
    table->AddWord(word, page++, 0);
  }
  return table;
}

TEST(IndexTableSearch, PartialAndNearMatchesWriteOneLinePerWord) {
  std::unique_ptr<CIndexTable> table(Table({"cat", "cot", "cats", "dog", "cut", "at"}));
  // In a partial pattern a period stands for exactly one letter and the lengths must agree: "..."
  // finds cat, cot, dog and cut but neither "cats" nor "at".
  struct Case {
    bool near;
    const char* pattern;
    // Counts differences position by position from the first letter, an extra letter being one.
    // Within 1 of "cat" lie cat, cot, cut and cats, but not "at", whose letters are all shifted. A
    // negative distance matches nothing.
    int distance;
    int expected;
  } cases[] = {
      {false, "c.t", 0, 3}, {false, "C.T", 0, 3}, {false, "...", 0, 4}, {false, "....", 0, 1},
      {false, "..", 0, 1},  {false, "x..", 0, 0}, {false, "", 0, 0},    {true, "cat", 0, 1},
      {true, "cat", 1, 4},  {true, "CAX", 1, 1},  {true, "cat", -5, 0}, {true, "dig", 1, 1},
      {true, "ca", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + "/" + std::to_string(c.distance));
    testing::internal::CaptureStdout();
    const int found = c.near ? table->NearMatch(c.pattern, c.distance) : table->PartialMatch(c.pattern);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(found, c.expected);
    std::string lines;
    // The printed line does not name the word found, so the output can confirm only how many
    // matches there were and of which kind.
    for (int i = 0; i < c.expected; ++i) lines += c.near ? "NNMatch Found!\n" : "Partial Match Found!\n";
    EXPECT_EQ(out, lines);
    // A search may enter each node once at most; a higher count would mean that it walks branches
    // again.
    EXPECT_LE(table->GetVisitCount(), table->GetNodeCount());
    EXPECT_FALSE(table->WalkFailed());
  }
  // An exact search walks one path; a search with a distance visits more of the tree.
  testing::internal::CaptureStdout();
  table->NearMatch("cat", 0);
  // Kept in a variable because the next search replaces the count.
  const int32_t exact = table->GetVisitCount();
  table->NearMatch("cat", 2);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(exact, 0);
  EXPECT_GT(table->GetVisitCount(), exact);
}

TEST(IndexTableSearch, SearchesOverACyclicIndexStop) {
  // Node 0 'a' whose lower link points back at itself.
  Course course(pmttest::Subfiles{{"MAIN.IDX", Records({{'a', -1, 0, 1, -1}, {0, 0, -1, -1, -1}})}});
  CIndexTable table(1);
  table.SetCourseFile(&course.pmt);
  ASSERT_EQ(table.Load("MAIN.IDX"), 1);
  testing::internal::CaptureStdout();
  // A period fits any letter, so the search has to try the lower link too and runs into the loop.
  table.PartialMatch(".");
  EXPECT_TRUE(table.WalkFailed());
  // The distance has the same effect: with differences to spare, the search also looks at the
  // neighbours of a matching letter. The number of matches is left open; what counts is that the
  // call returns and reports the failure.
  table.NearMatch("a", 3);
  EXPECT_TRUE(table.WalkFailed());
  testing::internal::GetCapturedStdout();
}

TEST(IndexTableSearch, LoadExcludeTableReadsNoDiskFile) {
  const std::string path = testenv::MakeTempDir("idx") + "/ExcludeList.idx";
  CIndexTable source(0);
  std::string word = "skip";
  source.AddWord(word, 1, 0);
  // Writes a well-formed index holding "skip", so the 0 from LoadExcludeTable cannot be put down
  // to a missing or damaged file.
  std::ofstream(path, std::ios::binary) << source.StoredBytes();
  CIndexTable table(0);
  EXPECT_EQ(table.LoadExcludeTable(path), 0);
  // Even after the failed load an exclusion table is in place, but an empty one, so "skip" passes
  // into the index below.
  ASSERT_NE(table.GetExcludeTable(), nullptr);
  EXPECT_EQ(table.GetExcludeTable()->Contains("skip"), 0);
  std::string text = "skip this";
  table.AddText(text, 2);
  EXPECT_EQ(ListAll(table), (Listing{{"skip", {2}}, {"this", {2}}}));
}

// Records what the table's own output draws.
class DrawRecorder : public CIndexDrawTarget {
 public:
  void TextOut(int32_t x, int32_t y, const std::string& text) override {
    calls.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(colour) + " " + text);
  }
  // Hands back the former colour, as a device context does, which lets the drawing code restore it
  // after the pages.
  uint32_t SetTextColor(uint32_t c) override { return std::exchange(colour, c); }
  std::vector<std::string> calls;
  uint32_t colour = 7;
};

TEST(IndexTableSearch, OwnOutputDrawsWordsAndRedPagesLineByLine) {
  std::unique_ptr<CIndexTable> table(Table({"b", "a", "a"}));
  std::string again = "a";
  table->AddWord(again, 12, 0);
  DrawRecorder dc;
  table->ListWords(&dc, nullptr);
  const std::vector<std::string> expected = {"0,0 7 a", "100,0 255 2,", "130,0 255 3,", "160,0 255 12,",
                                             "0,20 7 b", "100,20 255 1,"};
  EXPECT_EQ(dc.calls, expected);
  EXPECT_EQ(dc.colour, 7u);
}

}  // namespace
