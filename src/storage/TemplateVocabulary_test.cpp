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
  CTemplateReader reader(kRows, kKinds);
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
    const DcVariableRow* row = CTemplateReader::FindVariable(reader.FindChunkKind(c.chunk), c.id);
    if (c.key) {
      ASSERT_NE(row, nullptr) << c.chunk << " " << c.id;
      EXPECT_STREQ(row->key, c.key) << c.chunk << " " << c.id;
    } else {
      EXPECT_EQ(row, nullptr) << c.chunk << " " << c.id;
    }
  }
  EXPECT_EQ(reader.FindChunkKind("PAGE").Rows().size(), 3u);
}

TEST(TemplateVocabulary, EmptyDirectoryNeverFails) {
  CTemplateReader reader(kRows, {});
  EXPECT_TRUE(reader.FindChunkKind("PAGE").Rows().empty());
  EXPECT_EQ(CTemplateReader::FindVariable(reader.FindChunkKind("PAGE"), 0), nullptr);
}

TEST(TemplateVocabulary, BuiltInTablesStartWithTheNullRun) {
  ASSERT_FALSE(DcVariableTable().empty());
  ASSERT_FALSE(ObjectTypeTable().empty());
  EXPECT_STREQ(ObjectTypeTable()[0].type, "NULL");
  CTemplateReader reader;
  // Chunk kinds without an entry of their own resolve to the NULL run.
  for (const char* name : {"UNDEF", "NAV_CHK", "CRS_CFG", "WEBWIDGET"}) {
    const DcVariableRow* row = CTemplateReader::FindVariable(reader.FindChunkKind(name), 0);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_STREQ(row->key, "NULL");
    EXPECT_EQ(CTemplateReader::FindVariable(reader.FindChunkKind(name), 7), nullptr);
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
    const DcVariableRow* row = all.Find(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(row->type, c.type) << c.name;
  }
  // The target GUID's last two parts and the action's own GUID have no names.
  for (uint32_t id : {14012u, 14013u, 14014u, 14015u, 14018u, 14020u}) EXPECT_EQ(all.Find(id), nullptr) << id;
}
