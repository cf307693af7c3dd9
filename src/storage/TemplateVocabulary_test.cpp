#include "storage/TemplateVocabulary.h"

#include <gtest/gtest.h>

namespace {

constexpr DcVariableRow kRows[] = {
    {0, "NULL", kVarTypeInt, "NULL"},
    {100, "DC_COURSE_NAME", kVarTypePch, "COURSENAME"},
    {203, "DC_PG_NAME", kVarTypePch, "PAGE_NAME"},
    {204, "DC_PG_OTHER", kVarTypeInt, "OTHER"},
    {204, "DC_PG_SHADOWED", kVarTypeInt, "SHADOWED"},
};

constexpr ObjectTypeEntry kKinds[] = {
    {"NULL", 0, 1},
    {"PAGE", 2, 3},
    {"BROKEN", 4, 9},  // runs past the rows
};

}  // namespace

TEST(TemplateVocabulary, ChunkKindLookup) {
  CObjectTypeDirectory reader(kRows, kKinds);
  struct Case {
    const char* chunk;
    uint32_t id;
    const char* key;  // null: no entry
  };
  const Case cases[] = {
      {"PAGE", 203, "PAGE_NAME"},
      {"PAGE", 204, "OTHER"},  // the first row with the id wins
      {"PAGE", 0, nullptr},
      {"PAGE", 100, nullptr},  // a row outside the kind's run
      {"page", 203, nullptr},  // names are case-sensitive: falls back to the first kind
      {"page", 0, "NULL"},
      {"MATCH", 0, "NULL"},
      {"", 0, "NULL"},
      {"BROKEN", 0, nullptr},  // a run outside the rows is empty
  };
  for (const Case& c : cases) {
    const DcVariableRow* row = reader.Lookup(c.chunk).FindById(c.id);
    if (c.key) {
      ASSERT_NE(row, nullptr) << c.chunk << " " << c.id;
      EXPECT_STREQ(row->key, c.key) << c.chunk << " " << c.id;
    } else {
      EXPECT_EQ(row, nullptr) << c.chunk << " " << c.id;
    }
  }
  EXPECT_EQ(reader.Lookup("PAGE").Rows().size(), 3u);
}

TEST(TemplateVocabulary, EmptyDirectoryNeverFails) {
  CObjectTypeDirectory reader(kRows, {});
  EXPECT_TRUE(reader.Lookup("PAGE").Rows().empty());
  EXPECT_EQ(reader.Lookup("PAGE").FindById(0), nullptr);
}

TEST(TemplateVocabulary, BuiltInTablesStartWithTheNullRun) {
  ASSERT_FALSE(DcVariableTable().empty());
  ASSERT_FALSE(ObjectTypeTable().empty());
  EXPECT_STREQ(ObjectTypeTable()[0].type, "NULL");
  CObjectTypeDirectory reader;
  // Chunk kinds without an entry of their own resolve to the NULL run.
  for (const char* name : {"UNDEF", "NAV_CHK", "CRS_CFG", "WEBWIDGET"}) {
    const DcVariableRow* row = reader.Lookup(name).FindById(0);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_STREQ(row->key, "NULL");
    EXPECT_EQ(reader.Lookup(name).FindById(7), nullptr);
  }
}

TEST(TemplateVocabulary, ActionVariablesHaveTheirNames) {
  struct Case {
    uint32_t id;
    const char* name;
    uint32_t type;
  };
  const Case cases[] = {
      {14000, "DC_ACTION_FUNCTION", kVarTypeInt},       {14001, "DC_ACTION_START", kVarTypeInt},
      {14002, "DC_ACTION_DURATION", kVarTypeInt},       {14003, "DC_ACTION_RESET", kVarTypeInt},
      {25, "DC_APP_MEDIA", kVarTypePch},                {14004, "DC_ACTION_JUMP_BOOK_ID", kVarTypeInt},
      {14009, "DC_ACTION_JUMP_SCOPE", kVarTypeInt},     {14008, "DC_ACTION_NAV_OBJECT", kVarTypePch},
      {14010, "DC_ACTION_LINK_QUESTION", kVarTypePch},  {14011, "DC_ACTION_LINK_ANSWER", kVarTypePch},
      {14005, "DC_ACTION_JUMP_RANDOM", kVarTypeInt},    {14006, "DC_ACTION_JUMP_TIME", kVarTypeInt},
      {1401, "DC_TER_TEXT_DATA", kVarTypeByteArray},
  };
  CVariableTable all(DcVariableTable());
  for (const Case& c : cases) {
    const DcVariableRow* row = all.FindById(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(row->type, c.type) << c.name;
  }
  // The target GUID's last two parts and the action's own GUID have no names.
  for (uint32_t id : {14012u, 14013u, 14014u, 14015u, 14018u, 14020u}) EXPECT_EQ(all.FindById(id), nullptr) << id;
}

TEST(TemplateVocabulary, TheCourseFormatsTable) {
  ASSERT_EQ(DcVariableTable().size(), 338u);
  ASSERT_EQ(ObjectTypeTable().size(), 20u);
  size_t byType[6] = {};
  for (const DcVariableRow& row : DcVariableTable()) {
    ASSERT_LT(row.type, 6u) << row.key;
    ++byType[row.type];
  }
  EXPECT_EQ(byType[kVarTypeInt], 252u);
  EXPECT_EQ(byType[kVarTypePch], 80u);
  EXPECT_EQ(byType[kVarTypeSubchunk], 0u);
  EXPECT_EQ(byType[kVarTypeDouble], 1u);
  EXPECT_EQ(byType[kVarTypeByteArray], 5u);

  CObjectTypeDirectory dir;
  // One table of lookups: type, key, the id it must give (0 with null name: no row), the name
  // of the first row with that id.
  struct Case {
    const char* type;
    const char* key;
    uint32_t id;
    const char* firstName;  // of FindById(id); null when the key has no row
  };
  const Case cases[] = {
      {"MATCH", "NULL", 0, "NULL"},
      {"", "NULL", 0, "NULL"},
      {"MATCH", "XPOS", 0, nullptr},
      {"MC", "ANSWER0", 12200, "DC_DB_MC_BTN_TEXT"},
      {"MC", "ANSWER23", 12223, "DC_MC_ANSWER23"},
      {"MC", "DC_QUEST_RANDOM", 13022, "DC_QUEST_GUID1"},
      {"MC", "DC_QUEST_TIME", 13023, "DC_QUEST_GUID2"},
      {"FIB", "QUEST_RANDOM", 13022, "DC_QUEST_GUID1"},
      {"FIB", "RAND31", 9931, "DC_DB_FIB_ANSWER_RAND31"},
      {"FIB", "LOGFONT", 13016, "DC_QUEST_LOGFONT"},
      {"FIB", "DC_QUEST_LOGFONT", 0, nullptr},
      {"ORDER", "XPOS", 0, "DC_APP_DB_XPOS"},
      {"VIDEO", "XPOS", 0, "DC_APP_XPOS"},
      {"FCNBT", "NAV_OBJECT", 14008, "DC_ACTION_NAV_OBJECT"},
      {"ACTJMP", "NAV_OBJECT", 14008, "DC_ACTION_NAV_OBJECT"},
      {"ACTHYPERTXT", "JUMP_SCOPE", 14009, "DC_ACTION_JUMP_SCOPE"},
      {"FCNBT", "JUMP_SCOPE", 0, nullptr},
      {"PAGEDATA", "PAGE_HARD_ID", 7, "PAGE_HARD_ID"},
      {"PAGE", "PAGE_HARD_ID", 0, nullptr},
      {"BOOK", "AUTO_CHAPTER_NAMING", 50005, "DC_NAV_AUTO_CHAPTER_NAMING"},
      {"GRADIENT", "COLOR", 17001, "DC_GRADIENT_COLOR"},
      {"MARKER", "SUBCHUNK_ID", 50, "DC_SUBCHUNK_ID"},
      {"TERTEXT", "TERTEXT", 1401, "DC_TER_TEXT_DATA"},
      {"IMAGE", "DC_TRANSITION", 200000, "DC_TRANSITION"},
      {"image", "XPOS", 0, nullptr},  // type names are case-sensitive
      {"IMAGE", "xpos", 0, nullptr},  // and so are keys
  };
  for (const Case& c : cases) {
    const CVariableTable& table = dir.Lookup(c.type);
    const DcVariableRow* byKey = table.FindByKey(c.key);
    if (!c.firstName) {
      EXPECT_EQ(byKey, nullptr) << c.type << " " << c.key;
      continue;
    }
    ASSERT_NE(byKey, nullptr) << c.type << " " << c.key;
    EXPECT_EQ(byKey->id, c.id) << c.type << " " << c.key;
    const DcVariableRow* byId = table.FindById(c.id);
    ASSERT_NE(byId, nullptr);
    EXPECT_STREQ(byId->name, c.firstName) << c.type << " " << c.key;
  }
  EXPECT_EQ(dir.Lookup("MATCH").Rows().size(), 1u);
  EXPECT_EQ(dir.Lookup("MATCH").FindById(7), nullptr);
  EXPECT_EQ(dir.Lookup("MC").FindByKey("DC_QUEST_LOGFONT")->type, kVarTypeByteArray);
  EXPECT_EQ(dir.Lookup("FCNBT").FindByKey("NAV_OBJECT")->type, kVarTypePch);
  EXPECT_EQ(dir.Lookup("ACTFEED").FindByKey("NAV_OBJECT")->type, kVarTypePch);
  // Image kinds share one run of rows, as do the four question kinds.
  EXPECT_EQ(dir.Lookup("IMAGE").Rows().data(), dir.Lookup("IMGBKG").Rows().data());
  EXPECT_EQ(dir.Lookup("IMAGE").Rows().data(), dir.Lookup("BKGIMG").Rows().data());
  EXPECT_EQ(dir.Lookup("IMAGE").Rows().size(), 21u);
  EXPECT_EQ(dir.Lookup("MC").Rows().data(), dir.Lookup("ORDER").Rows().data());
  EXPECT_NE(dir.Lookup("MC").Rows().data(), dir.Lookup("FIB").Rows().data());
  // Every key is upper case, so an upper-cased template name can find it.
  for (const DcVariableRow& row : DcVariableTable())
    for (const char* p = row.key; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << row.key;
}
