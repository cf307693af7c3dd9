/*
 * Checks the text form that courses, books, pages and single chunks write of themselves, first
 * against literal expected text and then by a round trip. The round trip builds a course file from
 * a description, writes each of its pages as template text, reads that text back into a page entry
 * on disk and compares the entry's chunks with the page's own sub-file. Chunks are compared
 * through a description string that does not depend on the order of their variables. The course
 * file must be open and its tables loaded before the books and pages are taken from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "coursebuilder/CourseDescription.h"
#include "publishing/TemplateTestSupport.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"
#include "storage/StorageTestFiles.h"

namespace {

// A comparable form of a chunk: its name and every variable by id (type and bytes); sub-chunks
// by their own form.
// subChunkId: the id a sub-chunk sits under in its parent; the text form names it in the
// sub-object's SUBCHUNK_ID (variable 50), which reads back into the sub-chunk.
std::string DescribeChunk(const CDataChunk& chunk, const std::vector<int32_t>& leaveOut,
                          std::optional<int32_t> subChunkId = std::nullopt) {
  // Keyed by id, so two chunks that hold the same variables in another order give the same text;
  // of a repeated id the last one counts.
  std::map<int32_t, std::string> vars;
  for (size_t n = 0;; ++n) {
    std::optional<DataVar> v = chunk.GetVariableAt(n);
    if (!v) break;
    // Only an INT is left out: a variable of another type under a listed id is still compared.
    if (std::find(leaveOut.begin(), leaveOut.end(), v->id) != leaveOut.end() && v->type == DC_DATA_INT) continue;
    int32_t own = 0;
    // Only the sub-object's own id is dropped. A variable 50 with any other value stays and shows
    // up as a difference, as does one in a top-level chunk, which has no subChunkId.
    if (subChunkId && v->id == 50 && chunk.GetInt(50, own) && own == *subChunkId) continue;
    std::string value;
    if (v->type == DC_DATA_SUBCHUNK) {
      std::unique_ptr<CDataChunk> sub = chunk.GetDataChunk(v->id);
      value = sub ? "{" + DescribeChunk(*sub, leaveOut, v->id) + "}" : "damaged";
    } else {
      // A negative size counts as empty; cast to size_t as it stands, it would become a huge
      // length.
      value.assign(reinterpret_cast<const char*>(v->value), static_cast<size_t>(std::max(v->dataSize, 0)));
    }
    vars[v->id] = std::to_string(v->type) + ":" + value;
  }
  std::string text = chunk.GetName();
  for (const auto& [id, value] : vars) text += " " + std::to_string(id) + "=" + value;
  return text;
}

std::string CourseOf(const std::string& description, const std::string& dir) {
  coursebuilder::CourseBuilder builder;
  std::string error;
  // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
  // returns a string.
  EXPECT_TRUE(coursebuilder::ParseCourseDescription(description, "fixture", "", builder, error)) << error;
  const std::string path = dir + "/c.vcc";
  EXPECT_TRUE(builder.Write(path, error)) << error;
  return path;
}

std::string SubfileBytes(CPmtFile& pmt, const std::string& name) {
  CPmtSubfile sub(&pmt);
  // A sub-file that does not open gives an empty string, which ends as an empty chunk list and
  // stops the caller at its check for that.
  if (!sub.Open(name)) return {};
  std::string bytes(static_cast<size_t>(sub.GetLength()), '\0');
  sub.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  sub.Close();
  return bytes;
}

}  // namespace

TEST(TemplateWriter, CourseAndBookLines) {
  CNavObjArray empty;
  storagetest::MemoryFile none;
  ASSERT_TRUE(empty.WriteCourseTemplate(&none, 1));
  EXPECT_EQ(none.text, "OBJECT:COURSE\n{\n};\n");

  CNavObjArray books;
  auto* book = new CNavObjBase(nullptr, 7);
  books.Add(book);
  CDataChunk& nav = book->GetNavChunk();
  // nav is a reference, so this empties the book's own chunk in place and only the variables set
  // below can reach the expected text.
  nav = CDataChunk();
  nav.SetName("NAV_CHK");
  nav.SetInt(50001, 3);
  nav.SetString(50004, "Main");
  storagetest::MemoryFile out;
  ASSERT_TRUE(books.WriteCourseTemplate(&out, 1));
  // Braces and object lines end in a bare line feed, value lines in a carriage return and line
  // feed; the comparison is exact on both and on the indents.
  EXPECT_EQ(out.text,
            "OBJECT:COURSE\n{\n"
            "  OBJECT:BOOK\n    {\n"
            "      ?INT_50001 = 3;\r\n"
            "      ?PCH_50004 = \"Main\";\r\n"
            "  };\n"
            "};\n");

  // The page data: no line for the hard id, PAGE_NAME for 203.
  CDataChunk pageData;
  pageData.SetName("PAGEDATA");
  pageData.SetInt(7, 99);
  pageData.SetString(203, "Intro");
  storagetest::MemoryFile data;
  ASSERT_TRUE(pageData.WriteTemplateText(&data, 0, 0, 2));
  // The last argument adds to an indent of four: 2 gives six spaces here, 0 gives four for the MC
  // chunk below.
  EXPECT_EQ(data.text, "      PAGE_NAME = \"Intro\";\r\n");

  // The MC run names 12200 by its first row.
  CDataChunk mc;
  mc.SetName("MC");
  mc.SetString(12200, "Paris");
  storagetest::MemoryFile mcText;
  ASSERT_TRUE(mc.WriteTemplateText(&mcText, 0, 0, 0));
  EXPECT_EQ(mcText.text, "    DC_DB_MC_BTN_TEXT = \"Paris\";\r\n");

  EXPECT_TRUE(books.IsSameQuestion(CQuestionResult(), CQuestionResult()));
}

TEST(TemplateWriter, RoundTripOfFixturePages) {
  const std::string dir = testenv::MakeTempDir("tplround");
  // The raw string leaves the backslashes in place, so the description's parser receives them and
  // not the C++ compiler.
  const std::string course = CourseOf(R"(
subfile title.bmp text ""
book MAIN.NAV
  page
    title "Questions \"one\""
    hard-id 77
    question MC
      name "Capital of \"France\""
      answer correct 10 "Paris\nthe capital" actions 258 -2 -2
      answer incorrect 0 "Lyon\\"
    end
    question TF
      font "-16;0;0;0;700;0;0;0;0;0;0;0;0;Arial"
    end
    question ORDER
    end
    question MMC
      edition 4
    end
    question FIB
      answer incorrect 0 "*"
      answer correct 5 "Paris"
    end
    question MATCH
      pair "France" "Paris" 2
    end
  end
  page
    title "Pictures"
    image
      file "title.bmp"
      x 10
      transition 6
      hotspot
        point 0 0
        point 10 0
        point 10 10
      end
    end
    chunk TERTEXT base 1400
      int 0 5
      text 1401 "{\\rtf1 Hello}"
    end
    chunk GRADIENT
      int 17001 255
    end
  end
end
)",
                                      dir);
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(course, 0));
  ASSERT_TRUE(pmt.LoadTables());
  CNavObjArray books;
  ASSERT_EQ(books.LoadCourseBooks(&pmt), 1);
  CNavObjBase* book = books.GetAt(0);
  ASSERT_EQ(book->GetPageCount(), 2);
  size_t questionKinds = 0;
  for (int32_t i = 0; i < book->GetPageCount(); ++i) {
    SCOPED_TRACE(i);
    CPage page(nullptr, book, book->GetPageGuid(i), book->GetPageFileName(i), &pmt, book->GetPageBookId(i));
    storagetest::MemoryFile text;
    // The reader takes a book at the top level but refuses a page there with error 10, so the
    // page's text is wrapped in a book.
    text.text = "OBJECT:BOOK\n{\n";
    ASSERT_TRUE(page.WriteTemplateText(&text, 2, 1));
    text.text += "};\n";
    templatetest::ReadResult r = templatetest::ReadTemplateText(text.text);
    ASSERT_EQ(r.error, 0) << "line " << r.line << "\n" << text.text;

    std::vector<CDataChunk> original = templatetest::EntryChunks(SubfileBytes(pmt, book->GetPageFileName(i)));
    ASSERT_FALSE(original.empty());
    // The reader ends the entry with a PAGE chunk of its own, which the sub-file does not have.
    ASSERT_EQ(r.chunks.size(), original.size() + 1) << text.text;
    EXPECT_EQ(r.chunks.back().GetName(), "PAGE");
    // The hard id and the edition are left out by rule.
    const std::vector<int32_t> leaveOut = {7, 13019};
    for (size_t k = 0; k < original.size(); ++k) {
      EXPECT_EQ(DescribeChunk(r.chunks[k], leaveOut), DescribeChunk(original[k], leaveOut)) << text.text;
      const std::string name = original[k].GetName();
      if (name == "MC" || name == "TF" || name == "ORDER" || name == "MMC" || name == "FIB" || name == "MATCH")
        ++questionKinds;
    }
  }
  // Counted over both pages, one for each of the six kinds; it proves that the loop really
  // compared every kind of question.
  EXPECT_EQ(questionKinds, 6u);

  // The files the course refers to: the book, its page files and the media they name, each once.
  std::unique_ptr<CStringArray> names = book->GetFileNames();
  ASSERT_NE(names, nullptr);
  // At least four: the book, two page files and title.bmp. Only the places of the first two are
  // fixed.
  ASSERT_GE(names->size(), 4u);
  EXPECT_EQ((*names)[0], "MAIN.NAV");
  EXPECT_EQ((*names)[1], book->GetPageFileName(0));
  EXPECT_NE(std::find(names->begin(), names->end(), book->GetPageFileName(1)), names->end());
  EXPECT_EQ(std::count(names->begin(), names->end(), "title.bmp"), 1);
  std::unique_ptr<CStringArray> all = books.GetBookFileNames();
  ASSERT_NE(all, nullptr);
  // With a single book in the course, the list for all books must equal that book's list, order
  // included.
  EXPECT_EQ(*all, *names);
  pmt.Close();
}
