/*
 * Checks the template group cache, the group list and the two case-blind lookups against files in
 * temporary folders. The cache tests lay out a templates folder, run Load and compare the getters,
 * partly also the exact bytes of CACHE.DAT, or pass text straight to ReadLines. The list tests
 * build groups in memory with AddGroup, then edit, save and reload them. Names, thumbnails and
 * files are parallel lists in both classes, so many checks count entries as well as compare them.
 * ASSERT guards a step whose failure would make the following lines index or dereference something
 * that isn't there.
 */
#include "publishing/TemplateGroups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/Ascii.h"
#include "publishing/TemplateTestSupport.h"

namespace {

using templatetest::ReadTextFile;
using templatetest::WriteTextFile;

// The template a new group starts with, as the manager writes it.
constexpr const char* kGroupsBlankText =
    "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"Blank\"; };\n    };\n};\n";

// A templates folder with one group folder holding GROUP.DAT; the templates folder's path.
std::string GroupsFolder(const std::string& tag, const std::string& group, const std::string& groupDat) {
  const std::string root = testenv::MakeTempDir(tag);
  // The returned path has no trailing slash. Load is called both with and without one in these
  // tests, so it has to cope with either.
  std::filesystem::create_directories(root + "/" + group);
  WriteTextFile(root + "/" + group + "/GROUP.DAT", groupDat);
  return root;
}

// The caller passes line5 with its own '#', so that a test can leave the marker out, and lists
// with its own line ends. The directory line is fixed, so the text only fits a group folder named
// SALES.
std::string GroupsCacheText(const std::string& version, const std::string& line5, const std::string& lists) {
  return "***** Don't edit this file! *****\r\n\r\n" + version + "\r\n\r\n" + line5 + "\r\n#SALES\r\n" + lists +
         "\r\n";
}

}  // namespace

TEST(TemplateGroups, NewGroupListsBlankAndWritesItsCache) {
  const std::string root = GroupsFolder("tgblank", "SALES", "Sales\r\nFor the sales team");
  WriteTextFile(root + "/SALES/BLANK.CXF", kGroupsBlankText);
  CTemplateGroupCache cache;
  // The last argument selects the mode: 0 examines the templates and writes the cache, 1 reads the
  // group information only.
  ASSERT_TRUE(cache.Load(root + "/", "SALES", 0));
  EXPECT_EQ(cache.GetGroupName(), "Sales");
  // Each description line read from GROUP.DAT gets a line end, even the last one, which has none
  // in the file.
  EXPECT_EQ(cache.GetDescription(), "For the sales team\r\n");
  EXPECT_EQ(cache.GetTemplateNames(), std::vector<std::string>{"Blank"});
  // A template without a thumbnail still takes an empty entry; otherwise later thumbnails would
  // slide onto the wrong template.
  EXPECT_EQ(cache.GetThumbnails(), std::vector<std::string>{""});
  EXPECT_EQ(cache.GetTemplateFiles(), std::vector<std::string>{"BLANK.CXF"});
  // The empty thumbnail is written as a bare '@' line. The description isn't in the cache, which
  // is why GROUP.DAT remains its source.
  EXPECT_EQ(ReadTextFile(root + "/SALES/CACHE.DAT"),
            "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n#Sales\r\n#SALES\r\n%Blank\r\n@\r\n&BLANK.CXF\r\n\r\n");
}

TEST(TemplateGroups, SecondLoadExaminesNoListedFileAgain) {
  const std::string root = GroupsFolder("tgagain", "SALES", "Sales\r\n");
  WriteTextFile(root + "/SALES/BLANK.CXF", kGroupsBlankText);
  {
    // The first cache object goes out of scope here, so only CACHE.DAT can carry anything over to
    // the second load.
    CTemplateGroupCache first;
    ASSERT_TRUE(first.Load(root, "SALES", 0));
  }
  // The listed file, now in lower case and unreadable as a template, is not read again; a new
  // template is.
  std::filesystem::remove(root + "/SALES/BLANK.CXF");
  // The colon after OBJECT is missing, so examining this file would bring up an error box. The
  // empty box list further down therefore shows that it was not read.
  WriteTextFile(root + "/SALES/blank.cxf", "OBJECT COURSE");
  WriteTextFile(root + "/SALES/NEW.CXF", templatetest::PageValuesTemplate({{"Fresh", "fresh.bmp"}}));
  testing_support::CapturedMessages boxes;
  CTemplateGroupCache second;
  ASSERT_TRUE(second.Load(root, "SALES", 0));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(second.GetTemplateNames(), (std::vector<std::string>{"Blank", "Fresh"}));
  EXPECT_EQ(second.GetThumbnails(), (std::vector<std::string>{"", "fresh.bmp"}));
  // The listed file keeps the spelling from the cache, BLANK.CXF, although the folder now holds
  // blank.cxf. The new template comes after it.
  EXPECT_EQ(second.GetTemplateFiles(), (std::vector<std::string>{"BLANK.CXF", "NEW.CXF"}));
}

TEST(TemplateGroups, NamesAndThumbnailsComeFromEachTemplateAlone) {
  struct Case {
    const char* what;
    std::vector<templatetest::PageValues> pages;
    const char* name;
    const char* thumbnail;
  };
  // The last page that sets a value wins, separately for each value. In the third case page two
  // replaces the name "One" with "Two" but sets no thumbnail, so "one.bmp" from page one stays.
  const Case cases[] = {
      {"both", {{"Title", "title.bmp"}}, "Title", "title.bmp"},
      {"thumbnail only", {{nullptr, "plain.bmp"}}, "", "plain.bmp"},
      {"later page wins", {{"One", "one.bmp"}, {"Two", nullptr}}, "Two", "one.bmp"},
  };
  // Each template follows one that had a name of its own, which must not carry over.
  const std::string root = GroupsFolder("tgnames", "G", "G\r\n");
  std::vector<std::string> names, thumbnails;
  int n = 0;
  for (const Case& c : cases) {
    // The stems run A, B, C, giving the files A1, A2, B1, B2, C1, C2. In name order each case is
    // read straight after a "Before" template, so a value left over from that one would show up.
    const std::string stem = std::string(1, static_cast<char>('A' + n++));
    WriteTextFile(root + "/G/" + stem + "1.CXF", templatetest::PageValuesTemplate({{"Before", "before.bmp"}}));
    WriteTextFile(root + "/G/" + stem + "2.CXF", templatetest::PageValuesTemplate(c.pages));
    // The expected lists grow in file order, ending as Before, Title, Before, an empty name,
    // Before, Two.
    names.insert(names.end(), {"Before", c.name});
    thumbnails.insert(thumbnails.end(), {"before.bmp", c.thumbnail});
  }
  CTemplateGroupCache cache;
  ASSERT_TRUE(cache.Load(root, "G", 0));
  EXPECT_EQ(cache.GetTemplateNames(), names);
  EXPECT_EQ(cache.GetThumbnails(), thumbnails);
}

TEST(TemplateGroups, SyntaxErrorIsShownAndLeavesTheTemplateOut) {
  const std::string root = GroupsFolder("tgerror", "G", "G\r\n");
  WriteTextFile(root + "/G/A.CXF", "OBJECT:COURSE\n{ OBJECT:BOOK\n  { OBJECT:PAGE { TEMPLATE_NAME \"x\"; };\n  };\n};\n");
  WriteTextFile(root + "/G/B.CXF", templatetest::PageValuesTemplate({{"Good", nullptr}}));
  testing_support::CapturedMessages boxes;
  CTemplateGroupCache cache;
  // One bad template doesn't fail the group: Load still succeeds and goes on to B.CXF.
  ASSERT_TRUE(cache.Load(root, "G", 0));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Template '" + root + "/G/A.CXF', line 3, error:\n'=' expected");
  EXPECT_EQ(cache.GetTemplateNames(), std::vector<std::string>{"Good"});
  EXPECT_EQ(cache.GetTemplateFiles(), std::vector<std::string>{"B.CXF"});
  // The rejected file leaves no entry in any of the three lists, so they still match one to one.
  EXPECT_EQ(cache.GetThumbnails().size(), 1u);
}

TEST(TemplateGroups, OnlyAKnownCacheSparesTheTemplates) {
  // A cache naming BLANK.CXF "Stale": when it is used, the file is not examined and keeps that name.
  const std::string lists = "%Stale\r\n@\r\n&BLANK.CXF\r\n";
  struct Case {
    std::string cache;
    bool used;
  };
  // The version has to be exactly "1.0", so neither "1" nor "1.1" will do, and the fifth line has
  // to start with '#'. Any other cache is passed over and the templates are examined instead.
  const Case cases[] = {
      {GroupsCacheText("1.0", "#Sales", lists), true},
      {GroupsCacheText("2.0", "#Sales", lists), false},
      {GroupsCacheText("1.1", "#Sales", lists), false},
      {GroupsCacheText("1", "#Sales", lists), false},
      {GroupsCacheText("1.0", "Sales", lists), false},
      {GroupsCacheText("1.0", "", lists), false},
      // Lists that do not pair up cannot tell which name belongs to which file.
      {GroupsCacheText("1.0", "#Sales", "%Stale\r\n%Other\r\n@\r\n&BLANK.CXF\r\n"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cache);
    const std::string root = GroupsFolder("tgcache", "SALES", "Sales\r\n");
    WriteTextFile(root + "/SALES/BLANK.CXF", kGroupsBlankText);
    WriteTextFile(root + "/SALES/CACHE.DAT", c.cache);
    CTemplateGroupCache cache;
    ASSERT_TRUE(cache.Load(root, "SALES", 0));
    // "Stale" can only come from the cache and "Blank" only from the template itself, so the name
    // tells which source was used.
    EXPECT_EQ(cache.GetTemplateNames(), std::vector<std::string>{c.used ? "Stale" : "Blank"});
    EXPECT_EQ(cache.GetTemplateFiles(), std::vector<std::string>{"BLANK.CXF"});
    EXPECT_EQ(cache.GetThumbnails().size(), 1u);
  }
}

TEST(TemplateGroups, TheCacheCannotMoveTheGroupElsewhere) {
  const std::string root = GroupsFolder("tgmoved", "SALES", "Sales\r\n");
  WriteTextFile(root + "/SALES/BLANK.CXF", kGroupsBlankText);
  // Apart from the directory line this cache is well formed and its lists pair up, so that line is
  // the only thing being tested.
  WriteTextFile(root + "/SALES/CACHE.DAT",
                "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n#Sales\r\n#../OTHER\r\n%Blank\r\n@\r\n&BLANK.CXF\r\n");
  CTemplateGroupCache cache;
  ASSERT_TRUE(cache.Load(root, "SALES", 0));
  // The directory is the one given to Load, whatever the cache says, and the rewritten cache below
  // names SALES again.
  EXPECT_EQ(cache.GetGroupDirectory(), "SALES");
  EXPECT_EQ(ReadTextFile(root + "/SALES/CACHE.DAT"),
            "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n#Sales\r\n#SALES\r\n%Blank\r\n@\r\n&BLANK.CXF\r\n\r\n");
}

TEST(TemplateGroups, CacheReadingRules) {
  // The counts are what the object holds after reading, also when the result is 0. A failed read
  // may leave entries behind, so callers must go by the result and not by the lists.
  struct Case {
    std::string text;
    BOOL result;
    size_t names, thumbnails, files;
  };
  const std::string head = "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n#Sales\r\n#SALES\r\n";
  // A result of 1 needs at least one template line and no unknown kind. In the fifth case %A is
  // kept, !B stops the reading with 0, and %C is never reached, leaving one name.
  const Case cases[] = {
      {head + "\r\n", 0, 0, 0, 0},                                // written for a group without templates
      {head, 0, 0, 0, 0},                                         // ends after the directory
      {head + "#more\r\n%A\r\n&A.CXF\r\n@\r\n\r\n", 1, 1, 1, 1},  // kinds in any order
      {head + "%A\r\n%B\r\n", 1, 2, 0, 0},                        // the end of the file ends it too
      {head + "%A\r\n!B\r\n%C\r\n", 0, 1, 0, 0},                  // an unknown kind stops, keeping what came
      {"x\r\n\r\n1.0\r\n", 0, 0, 0, 0},                           // no fourth line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTemplateGroupCache cache;
    EXPECT_EQ(cache.ReadLines(TemplateTextLines(c.text)), c.result);
    EXPECT_EQ(cache.GetTemplateNames().size(), c.names);
    EXPECT_EQ(cache.GetThumbnails().size(), c.thumbnails);
    EXPECT_EQ(cache.GetTemplateFiles().size(), c.files);
  }
  // Lines with '#' after the directory form the description. They are joined by line ends with
  // none after the last, unlike a description read from GROUP.DAT by Load.
  CTemplateGroupCache described;
  ASSERT_TRUE(described.ReadLines(TemplateTextLines(head + "#one\r\n#two\r\n%A\r\n")));
  EXPECT_EQ(described.GetGroupName(), "Sales");
  EXPECT_EQ(described.GetGroupDirectory(), "SALES");
  EXPECT_EQ(described.GetDescription(), "one\r\ntwo");
}

TEST(TemplateGroups, InformationOnlyReadsGroupDatAlone) {
  const std::string root = GroupsFolder("tginfo", "SALES", "Sales\r\nline one\r\nline two");
  WriteTextFile(root + "/SALES/BLANK.CXF", kGroupsBlankText);
  // The cached group name differs from the one in GROUP.DAT, so the name found below shows where
  // it was read.
  WriteTextFile(root + "/SALES/CACHE.DAT", GroupsCacheText("1.0", "#Cached", "%Stale\r\n@\r\n&BLANK.CXF\r\n"));
  CTemplateGroupCache cache;
  ASSERT_TRUE(cache.Load(root, "SALES", 1));
  EXPECT_EQ(cache.GetGroupName(), "Sales");
  EXPECT_EQ(cache.GetDescription(), "line one\r\nline two\r\n");
  EXPECT_EQ(cache.GetGroupDirectory(), "SALES");
  // No template is listed in this mode, neither from the folder nor from the cache, although both
  // offer one.
  EXPECT_TRUE(cache.GetTemplateNames().empty());
  EXPECT_TRUE(cache.GetTemplateFiles().empty());
  // The cache stays as it was.
  EXPECT_EQ(ReadTextFile(root + "/SALES/CACHE.DAT"), GroupsCacheText("1.0", "#Cached", "%Stale\r\n@\r\n&BLANK.CXF\r\n"));
}

TEST(TemplateGroups, FolderWithoutGroupDatIsNoGroup) {
  const std::string root = testenv::MakeTempDir("tgnogroup");
  std::filesystem::create_directories(root + "/EMPTY");
  WriteTextFile(root + "/EMPTY/BLANK.CXF", kGroupsBlankText);
  testing_support::CapturedMessages boxes;
  CTemplateGroupCache cache;
  // A missing GROUP.DAT fails the load with a box in information mode too.
  EXPECT_FALSE(cache.Load(root, "EMPTY", 1));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, root + "/EMPTY/GROUP.DAT was not found.");
  // An empty GROUP.DAT names no group either, without a box.
  WriteTextFile(root + "/EMPTY/GROUP.DAT", "");
  EXPECT_FALSE(cache.Load(root, "EMPTY", 0));
  // The count is still the one from the first load, so the second failure was silent.
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // A load that fails must not leave a cache behind in a folder that is no group.
  EXPECT_FALSE(std::filesystem::exists(root + "/EMPTY/CACHE.DAT"));
}

// ---------------------------------------------------------------------------------------------

TEST(TemplateGroupList, AddNeedsAllThreeTexts) {
  // The three texts are required as pointers, but may be empty, as the description is here. The
  // three lists may be null, which gives a group without templates.
  CTemplateGroupList groups;
  const std::string name = "Sales", description, directory = "SALES";
  EXPECT_EQ(groups.AddGroup(&name, nullptr, &directory, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(groups.AddGroup(nullptr, &description, &directory, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(groups.AddGroup(&name, &description, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(groups.GetGroupCount(), 0);
  ASSERT_EQ(groups.AddGroup(&name, &description, &directory, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(groups.GetGroupCount(), 1);
  // A group without templates has a count of 0, while an index with no group gives -1, so callers
  // can tell the two apart.
  EXPECT_EQ(groups.GetTemplateCount(0), 0);
  EXPECT_EQ(groups.GetTemplateName(0, 0), nullptr);
  EXPECT_EQ(groups.GetTemplateCount(1), -1);
  ASSERT_NE(groups.GetGroupDirectory(0), nullptr);
  EXPECT_EQ(*groups.GetGroupDirectory(0), "SALES");
  EXPECT_EQ(groups.GetGroupName(1), nullptr);
  EXPECT_EQ(groups.GetGroupDescription(-1), nullptr);
}

TEST(TemplateGroupList, RemoveAndReplace) {
  CTemplateGroupList groups;
  const std::vector<std::string> names = {"A", "B"}, thumbs = {"a.bmp", "b.bmp"}, files = {"A.CXF", "B.CXF"};
  for (const char* n : {"One", "Two", "Three"}) {
    const std::string name = n, empty, dir = ascii::Upper(n);
    ASSERT_GE(groups.AddGroup(&name, &empty, &dir, &names, &thumbs, &files), 0);
  }
  EXPECT_FALSE(groups.RemoveGroup(-1));
  EXPECT_FALSE(groups.RemoveGroup(3));
  // Removal closes the gap: "Three" moves from index 2 to index 1 with its templates, so indexes
  // held from before are no longer valid.
  ASSERT_TRUE(groups.RemoveGroup(1));
  ASSERT_EQ(groups.GetGroupCount(), 2);
  EXPECT_EQ(*groups.GetGroupName(1), "Three");
  EXPECT_EQ(*groups.GetTemplateFile(1, 1), "B.CXF");

  const std::string name = "Renamed", description = "d", directory = "R";
  // A refused SetGroup changes nothing, so group 0 is still "One".
  EXPECT_EQ(groups.SetGroup(0, &name, nullptr, &directory, &names, &thumbs, &files), -1);
  EXPECT_EQ(*groups.GetGroupName(0), "One");
  // Two groups are left, so index 2 is just past the end. SetGroup replaces groups and doesn't
  // append.
  EXPECT_EQ(groups.SetGroup(2, &name, &description, &directory, &names, &thumbs, &files), -1);
  // The template count follows the names, so it is 2 although the file list is null, and asking
  // for a file then gives null.
  ASSERT_EQ(groups.SetGroup(0, &name, &description, &directory, &names, &thumbs, nullptr), 0);
  EXPECT_EQ(*groups.GetGroupName(0), "Renamed");
  EXPECT_EQ(groups.GetTemplateCount(0), 2);
  EXPECT_EQ(*groups.GetTemplateThumbnail(0, 1), "b.bmp");
  EXPECT_EQ(groups.GetTemplateFile(0, 0), nullptr);

  std::string folder = "/t/";
  // Setting the templates directory empties the list, even when a null path makes the call return
  // false.
  EXPECT_FALSE(groups.SetTemplateDirectory(nullptr));
  EXPECT_EQ(groups.GetGroupCount(), 0);
  ASSERT_GE(groups.AddGroup(&name, &description, &directory, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(groups.SetTemplateDirectory(&folder));
  EXPECT_EQ(groups.GetGroupCount(), 0);
  EXPECT_EQ(groups.GetTemplateDirectory(), "/t/");
}

TEST(TemplateGroupList, SavedListLoadsBackWithoutDescriptions) {
  CTemplateGroupList groups;
  const std::vector<std::string> names = {"Blank", "Title"}, thumbs = {"", "title.bmp"}, files = {"BLANK.CXF", "T.CXF"};
  const std::string sales = "Sales", salesDescription = "For sales", salesDir = "SALES";
  const std::string empty = "Empty", emptyDescription = "nothing yet", emptyDir = "EMPTY";
  ASSERT_EQ(groups.AddGroup(&sales, &salesDescription, &salesDir, &names, &thumbs, &files), 0);
  ASSERT_EQ(groups.AddGroup(&empty, &emptyDescription, &emptyDir, nullptr, nullptr, nullptr), 1);
  const std::string path = testenv::MakeTempDir("tglist") + "/groups.dat";
  ASSERT_TRUE(groups.Save(path));
  // Each group ends with a blank line, and within it the names come first, then the thumbnails,
  // then the files. A group without templates is just its two '#' lines.
  EXPECT_EQ(ReadTextFile(path),
            "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n"
            "#Sales\r\n#SALES\r\n%Blank\r\n%Title\r\n@\r\n@title.bmp\r\n&BLANK.CXF\r\n&T.CXF\r\n\r\n"
            "#Empty\r\n#EMPTY\r\n\r\n");

  CTemplateGroupList loaded;
  ASSERT_TRUE(loaded.Load(path));
  ASSERT_EQ(loaded.GetGroupCount(), 2);
  for (int g = 0; g < 2; ++g) {
    EXPECT_EQ(*loaded.GetGroupName(g), *groups.GetGroupName(g));
    EXPECT_EQ(*loaded.GetGroupDirectory(g), *groups.GetGroupDirectory(g));
    // Descriptions aren't saved, yet a loaded group returns an empty text rather than null, so it
    // can be dereferenced here.
    EXPECT_EQ(*loaded.GetGroupDescription(g), "");
    ASSERT_EQ(loaded.GetTemplateCount(g), groups.GetTemplateCount(g));
    for (int t = 0; t < groups.GetTemplateCount(g); ++t) {
      EXPECT_EQ(*loaded.GetTemplateName(g, t), *groups.GetTemplateName(g, t));
      EXPECT_EQ(*loaded.GetTemplateThumbnail(g, t), *groups.GetTemplateThumbnail(g, t));
      EXPECT_EQ(*loaded.GetTemplateFile(g, t), *groups.GetTemplateFile(g, t));
    }
  }
}

TEST(TemplateGroupList, LoadingRules) {
  const std::string head = "***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n";
  struct Case {
    std::string text;
    BOOL result;
    int groups;
  };
  // A group counts only once it has a directory line, and a list without groups still loads. In
  // the first case the blank line has completed A before ?bad fails the load, so one group stays
  // and the unfinished B is dropped.
  const Case cases[] = {
      {head + "#A\r\n#A\r\n%x\r\n\r\n#B\r\n#B\r\n?bad\r\n", 0, 1},  // the completed group stays
      {head + "#A\r\n#A\r\n#about\r\n%x\r\n", 1, 1},
      {head + "#A\r\n\r\n", 1, 0},  // no directory line
      {head + "plain\r\n", 1, 0},
      {head, 1, 0},
      {"b\r\n\r\n2.0\r\n\r\n#A\r\n#A\r\n", 0, 0},
      {"b\r\n\r\n1.0\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTemplateGroupList groups;
    EXPECT_EQ(groups.LoadLines(TemplateTextLines(c.text)), c.result);
    EXPECT_EQ(groups.GetGroupCount(), c.groups);
  }
  CTemplateGroupList described;
  ASSERT_TRUE(described.LoadLines(TemplateTextLines(head + "#A\r\n#A\r\n#one\r\n#two\r\n")));
  EXPECT_EQ(*described.GetGroupDescription(0), "one\r\ntwo");
  CTemplateGroupList missing;
  EXPECT_FALSE(missing.Load(testenv::MakeTempDir("tgmissing") + "/none.dat"));
}

TEST(TemplateGroups, GroupFilesAreFoundWithoutRegardToCase) {
  const std::string dir = testenv::MakeTempDir("tgcase");
  WriteTextFile(dir + "/blank.cxf", "x");
  WriteTextFile(dir + "/Title.BMP", "x");
  std::filesystem::create_directories(dir + "/FOLDER");
  // The result carries the spelling found on disk, not the one asked for, so it can be opened on a
  // case-sensitive file system.
  EXPECT_EQ(FindTemplateGroupFile(dir, "BLANK.CXF"), dir + "/blank.cxf");
  EXPECT_EQ(FindTemplateGroupFile(dir, "blank.cxf"), dir + "/blank.cxf");
  EXPECT_EQ(FindTemplateGroupFile(dir, "title.bmp"), dir + "/Title.BMP");
  // A folder matches by name but is not a file, so it isn't returned.
  EXPECT_EQ(FindTemplateGroupFile(dir, "folder"), "");
  EXPECT_EQ(FindTemplateGroupFile(dir, "none.cxf"), "");
  EXPECT_EQ(FindTemplateGroupFile(dir, ""), "");
  // This path leads back to the existing blank.cxf, yet nothing is found: the name has to be an
  // entry of the folder, not a route to one.
  EXPECT_EQ(FindTemplateGroupFile(dir, "../" + std::filesystem::path(dir).filename().string() + "/blank.cxf"), "");
}

TEST(TemplateGroups, GroupFoldersAreFoundWithoutRegardToCase) {
  const std::string dir = testenv::MakeTempDir("tgfolder");
  std::filesystem::create_directories(dir + "/Main");
  // A plain file with the group's name must not pass for its folder.
  WriteTextFile(dir + "/SALES", "a file, not a folder");
  EXPECT_TRUE(TemplateGroupFolderExists(dir, "MAIN"));
  EXPECT_TRUE(TemplateGroupFolderExists(dir + "/", "main"));
  EXPECT_FALSE(TemplateGroupFolderExists(dir, "SALES"));
  EXPECT_FALSE(TemplateGroupFolderExists(dir, "OTHER"));
  // A parent folder that doesn't exist gives a plain false.
  EXPECT_FALSE(TemplateGroupFolderExists(dir + "/none", "MAIN"));
}
