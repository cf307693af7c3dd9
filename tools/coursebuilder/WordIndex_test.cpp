#include "coursebuilder/WordIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "storage/IndexTable.h"
#include "storage/PmtFile.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

// The words of a table in listing order, each with its pages, as the Index dialog lists them.
class WordLister : public CIndexTable {
 public:
  explicit WordLister(CIndexTable& source) : CIndexTable(source) {}
  std::vector<std::pair<std::string, int32_t>> words;  // word, terminator

 protected:
  void OutputWordText(const char* word, int32_t terminator) override { words.push_back({word, terminator}); }
};

class PageLister : public CIndexTable {
 public:
  explicit PageLister(CIndexTable& source) : CIndexTable(source) {}
  std::vector<int> pages;

 protected:
  void OutputPage(uint16_t page, int32_t) override { pages.push_back(page); }
};

std::vector<int> PagesOf(CIndexTable& table, int32_t terminator) {
  PageLister view(table);
  view.ListPages(table.NodeAt(terminator)->m_nEqual, nullptr, terminator);
  return view.pages;
}

std::string WriteCourse(const std::vector<coursebuilder::WordIndexDef>& indexes) {
  coursebuilder::CourseBuilder builder;
  coursebuilder::BookDef main;
  main.fileName = "MAIN.NAV";
  main.AddPage("One");
  main.AddPage("Two");
  main.AddPage("Three");
  coursebuilder::BookDef plain;
  plain.fileName = "PLAIN.NAV";
  plain.title = "PLAIN";
  plain.bookId = 1;
  plain.AddPage("Only");
  EXPECT_TRUE(builder.AddBook(main)) << builder.Error();
  EXPECT_TRUE(builder.AddBook(plain)) << builder.Error();
  for (const auto& def : indexes) EXPECT_TRUE(coursebuilder::AddWordIndex(builder, def)) << builder.Error();
  const std::string path = testenv::MakeTempDir("wordindex") + "/indexed.vcc";
  std::string error;
  EXPECT_TRUE(builder.Write(path, error)) << error;
  return path;
}

TEST(WordIndexCourse, BuiltIndexListsFoldedWordsInOrderWithTheirPages) {
  coursebuilder::WordIndexDef def;
  def.pageTexts = {"The Cats sat.\r\nOn\r\nmats", "A CAT and the cats", "Cat? the Ca cab", "Dogs"};
  def.excludeText = "THE a and";
  const std::string path = WriteCourse({def});

  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CIndexTable table(1);
  table.SetCourseFile(&pmt);
  ASSERT_EQ(ReadIndexOrReport(table, IndexSubfileName("MAIN.NAV")), 1);

  WordLister words(table);
  words.ListWords(nullptr, nullptr);
  std::vector<std::string> listed;
  std::vector<std::vector<int>> pages;
  for (const auto& [word, terminator] : words.words) {
    listed.push_back(word);
    pages.push_back(PagesOf(table, terminator));
  }
  // "sat." loses its full stop and what follows up to the next blank; "Cat?" holds a non-letter.
  EXPECT_EQ(listed, (std::vector<std::string>{"ca", "cab", "cat", "cats", "dogs", "sat"}));
  EXPECT_EQ(pages, (std::vector<std::vector<int>>{{3}, {3}, {2}, {1, 2}, {4}, {1}}));

  struct Case {
    const char* typed;
    const char* selected;
  } cases[] = {{"c", "ca"}, {"CAT", "cat"}, {"cats", "cats"}, {"d", "dogs"}, {"x", nullptr}};
  for (const Case& c : cases) {
    int i = SelectFirstWithPrefix(listed, c.typed);
    if (!c.selected) {
      EXPECT_EQ(i, -1) << c.typed;
    } else {
      ASSERT_GE(i, 0) << c.typed;
      EXPECT_EQ(listed[static_cast<size_t>(i)], c.selected);
    }
  }
}

TEST(WordIndexCourse, BookWithoutIndexGivesTheNotBuiltMessage) {
  coursebuilder::WordIndexDef def;
  def.pageTexts = {"word"};
  const std::string path = WriteCourse({def});
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0));
  ASSERT_TRUE(pmt.LoadTables());
  storagetest::MessageRecorder messages;
  CIndexTable table(1);
  table.SetCourseFile(&pmt);
  EXPECT_EQ(ReadIndexOrReport(table, IndexSubfileName("PLAIN.NAV")), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Index has not been built.");
  EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
}

// A book's `word-index` line: the words of each page's text boxes (rich documents with their
// hidden link codes, plain ones, two boxes on one page) for that page's number; a page without a
// box and an entry without a page file add nothing, and a book without the line gets no index.
TEST(WordIndexCourse, ABooksWordIndexLineIndexesTheWordsOfItsPages) {
  const std::string description = R"(
book A.NAV
  word-index
  page
    title "One"
    textbox
      document
        run "Pictures, questions: and answers."
        paragraph
        run "Read "
        link 0 "more"
      end
      link
        id 2
        text "A note"
      end
    end
  end
  page
    title "Two"
    chunk TERTEXT base 1400
      chars 1401 "Plain words\r\nnext LINE (and) more"
    end
    textbox
      document
        run "Second box"
      end
    end
  end
  page
    title "Three"
  end
  page
    title "Four"
    no-file
  end
  page
    title "Five"
    textbox
      document
        run "Last words"
      end
    end
  end
end
book B.NAV
  page
    title "Other"
    textbox
      document
        run "Not indexed"
      end
    end
  end
end
)";
  coursebuilder::CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(coursebuilder::ParseCourseDescription(description, "t.course", "", builder, error)) << error;
  const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
  EXPECT_EQ(coursebuilder::FindSubfile(subfiles, "B.IDX"), nullptr);
  const coursebuilder::Subfile* index = coursebuilder::FindSubfile(subfiles, "A.IDX");
  ASSERT_NE(index, nullptr);
  buildertest::IndexWords words;
  std::string why;
  ASSERT_TRUE(buildertest::DecodeWordIndex(index->bytes, words, why)) << why;
  const buildertest::IndexWords expected = {
      {"pictures", {1}}, {"questions", {1}}, {"and", {1, 2}}, {"answers", {1}}, {"read", {1}},
      {"more", {1, 2}},  {"plain", {2}},     {"words", {2, 5}}, {"next", {2}},  {"line", {2}},
      {"second", {2}},   {"box", {2}},       {"last", {5}},
  };
  EXPECT_EQ(words, expected);
}

// A test's certificate page is for the learner who passes it: its words stay out of the word index
// of its book, whether the book's word-index line or --word-indexes asks for the index, and
// whether the test is described before or after the book. A page a test names but does not show
// (certificate 0) is an ordinary page.
TEST(WordIndexCourse, ACertificatePagesWordsStayOutOfTheIndex) {
  const std::string book = R"(
book A.NAV
  id 1
@INDEX@
  page
    title "Lesson"
    textbox
      document
        run "Lesson words"
      end
    end
  end
  page
    title "Award"
    textbox
      document
        run "Congratulations graduate"
      end
    end
    button
      action
        id 258
      end
    end
  end
end
book Q.NAV
  id 2
  page
    title "Question"
  end
end
)";
  const std::string test = R"(
test FINAL.TST
  certificate @SHOWN@
  minimum 50
  certificate-page "Award"
  book Q.NAV
end
)";
  const auto fill = [](std::string text, const std::string& mark, const std::string& value) {
    return text.replace(text.find(mark), mark.size(), value);
  };
  const buildertest::IndexWords lessonOnly = {{"lesson", {1}}, {"words", {1}}};
  const buildertest::IndexWords both = {{"lesson", {1}}, {"words", {1}}, {"congratulations", {2}}, {"graduate", {2}}};
  struct Case {
    const char* what;
    bool testFirst, byLine;
    const char* shown;
    buildertest::IndexWords words;
  };
  const Case cases[] = {
      {"the test after the book, its word-index line", false, true, "1", lessonOnly},
      {"the test before the book, its word-index line", true, true, "1", lessonOnly},
      {"the test after the book, --word-indexes", false, false, "1", lessonOnly},
      {"a test that shows no certificate", false, true, "0", both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string books = fill(book, "@INDEX@", c.byLine ? "  word-index" : "");
    const std::string tests = fill(test, "@SHOWN@", c.shown);
    coursebuilder::CourseBuilder builder;
    std::string error;
    ASSERT_TRUE(coursebuilder::ParseCourseDescription(c.testFirst ? tests + books : books + tests, "t.course", "",
                                                      builder, error))
        << error;
    if (!c.byLine) {
      ASSERT_TRUE(coursebuilder::AddBookWordIndex(builder, "A.NAV", error)) << error;
    }
    const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
    const coursebuilder::Subfile* index = coursebuilder::FindSubfile(subfiles, "A.IDX");
    ASSERT_NE(index, nullptr);
    buildertest::IndexWords words;
    std::string why;
    ASSERT_TRUE(buildertest::DecodeWordIndex(index->bytes, words, why)) << why;
    EXPECT_EQ(words, c.words);
  }
}

}  // namespace

namespace {

// A German, French and Polish course's word index holds the words with their accented letters,
// in Windows-1252's lower case (Python's "...".lower().encode("cp1252")); the course's own
// quotation marks and guillemets stand around words as the ASCII ones do. The index is read by
// the test's own decoder of the records.
TEST(WordIndexCourse, TheCoursesAccentedLettersAreLetters) {
  const std::string description = R"(
book A.NAV
  word-index
  page
    title "Deutsch"
    textbox
      document
        run "„Grüße“ zur Übung, Prüfung: GRÖSSE"
      end
    end
  end
  page
    title "Français"
    textbox
      document
        run "«Élève» et ŒUVRE, cœur… l’été"
      end
    end
  end
  page
    title "Polski"
    textbox
      document
        run "Kraków Übung 2000 a×b"
      end
    end
  end
end
)";
  coursebuilder::CourseBuilder builder;
  std::string error;
  ASSERT_TRUE(coursebuilder::ParseCourseDescription(description, "t.course", "", builder, error)) << error;
  const std::vector<coursebuilder::Subfile> subfiles = builder.Subfiles();
  const coursebuilder::Subfile* index = coursebuilder::FindSubfile(subfiles, "A.IDX");
  ASSERT_NE(index, nullptr);
  buildertest::IndexWords words;
  std::string why;
  ASSERT_TRUE(buildertest::DecodeWordIndex(index->bytes, words, why)) << why;
  const buildertest::IndexWords expected = {
      {"gr\xFC\xDF" "e", {1}}, {"zur", {1}},          {"\xFC" "bung", {1, 3}}, {"pr\xFC" "fung", {1}},
      {"gr\xF6sse", {1}},      {"\xE9l\xE8ve", {2}},  {"et", {2}},             {"\x9C" "uvre", {2}},
      {"c\x9C" "ur", {2}},     {"krak\xF3w", {3}},
  };
  EXPECT_EQ(words, expected);
}

// The records of an index as FORMAT.md lays them out, worked by hand: "Ab" on page 2 and "Ü" on
// page 1. A byte is stored sign-extended (0xFC as 0xFFFC) and compares as a signed value, so "a"
// hangs at the higher link of "ü"; an ASCII word's records are as they always were.
TEST(WordIndexCourse, RecordsAreTheFormatsForAsciiAndAccentedWords) {
  const auto records = [](std::initializer_list<std::array<int32_t, 5>> rows) {
    std::string bytes;
    for (const auto& r : rows)
      for (size_t f = 0; f < 5; ++f)
        for (int k = 0; k < (f == 0 ? 2 : 4); ++k) bytes += static_cast<char>((static_cast<uint32_t>(r[f]) >> (8 * k)) & 0xFF);
    return bytes;
  };
  coursebuilder::WordIndexDef ascii;
  ascii.pageTexts = {"", "Ab"};
  // char, parent, lower, equal, higher
  EXPECT_EQ(coursebuilder::MakeWordIndexBytes(ascii), records({{'a', -1, -1, 1, -1},
                                                                {'b', 0, -1, 2, -1},
                                                                {0, 1, -1, 3, -1},
                                                                {2, -1, -1, -1, -1}}));
  coursebuilder::WordIndexDef both;
  both.pageTexts = {"\xDC", "Ab"};
  EXPECT_EQ(coursebuilder::MakeWordIndexBytes(both), records({{0xFFFC, -1, -1, 1, 3},
                                                               {0, 0, -1, 2, -1},
                                                               {1, -1, -1, -1, -1},
                                                               {'a', -1, -1, 4, -1},
                                                               {'b', 3, -1, 5, -1},
                                                               {0, 4, -1, 6, -1},
                                                               {2, -1, -1, -1, -1}}));
}

}  // namespace
