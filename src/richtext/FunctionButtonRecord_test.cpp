/*
 * Checks that a button record survives a trip through a data chunk, and what loading does with
 * zero, missing or wrongly typed variables. Sample provides the filled record; the tests for odd
 * input build their chunks by hand with the raw variable numbers, so a renumbered constant fails
 * here.
 */
#include "richtext/FunctionButtonRecord.h"

#include <gtest/gtest.h>

#include "storage/DataChunk.h"

namespace {

// Every field differs from its default, so one that Save or Load skips breaks the round trip.
FunctionButtonRecord Sample() {
  FunctionButtonRecord r;
  r.m_nX = 12;
  r.m_nY = -3;
  r.m_nWidth = 87;
  r.m_nHeight = 26;
  r.m_bShowInReader = 0;
  r.m_strFaceImage = "C:\\faces\\go.bmp";
  r.m_strRolloverImage = "go_over.bmp";
  r.m_strCaption = "&Next \xE9tape";
  r.m_strToolTip = "Next page";
  r.m_nBorder = 3;
  return r;
}

TEST(FunctionButtonRecordTest, RoundTrip) {
  const FunctionButtonRecord saved = Sample();
  CDataChunk chunk;
  saved.Save(chunk);
  FunctionButtonRecord loaded;
  loaded.Load(chunk);
  EXPECT_EQ(loaded, saved);
  // Guards the comparison above: had Sample held the defaults, a Load that did nothing would pass.
  EXPECT_NE(loaded, FunctionButtonRecord{});
}

TEST(FunctionButtonRecordTest, StoredVariablesAndTheirOrder) {
  CDataChunk chunk;
  Sample().Save(chunk);
  EXPECT_EQ(chunk.GetVariableIds(), (std::vector<uint32_t>{0, 1, 2, 3, 113, 26, 27, 116, 117, 115}));
  int32_t value = 0;
  EXPECT_TRUE(chunk.GetInt(115, value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(chunk.GetInt(1, value));
  EXPECT_EQ(value, -3);
  // The variable still holds -3 from the read before, so the 0 below must come from the chunk.
  EXPECT_TRUE(chunk.GetInt(113, value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(chunk.GetString(116), "&Next \xE9tape");
  EXPECT_EQ(chunk.GetString(26), "C:\\faces\\go.bmp");
}

TEST(FunctionButtonRecordTest, ZeroWidthOrHeightBecomesHundred) {
  struct Case {
    int32_t width, height;
    int32_t loadedWidth, loadedHeight;
  };
  const Case cases[] = {{0, 0, 100, 100}, {0, 40, 100, 40}, {70, 0, 70, 100}, {-5, 1, -5, 1}};
  for (const Case& c : cases) {
    CDataChunk chunk;
    chunk.SetInt(2, c.width);
    chunk.SetInt(3, c.height);
    FunctionButtonRecord r;
    // Neither 33 nor 44 is an expected result, so a stored 0 that merely left the old extent in
    // place would show.
    r.m_nWidth = 33;
    r.m_nHeight = 44;
    r.Load(chunk);
    EXPECT_EQ(r.m_nWidth, c.loadedWidth) << c.width;
    EXPECT_EQ(r.m_nHeight, c.loadedHeight) << c.height;
  }
}

TEST(FunctionButtonRecordTest, MissingIntegersKeepTheirValuesMissingTextsEmpty) {
  FunctionButtonRecord r = Sample();
  CDataChunk empty;
  r.Load(empty);
  const FunctionButtonRecord sample = Sample();
  EXPECT_EQ(r.m_nX, sample.m_nX);
  EXPECT_EQ(r.m_nY, sample.m_nY);
  EXPECT_EQ(r.m_nWidth, sample.m_nWidth);
  EXPECT_EQ(r.m_nHeight, sample.m_nHeight);
  EXPECT_EQ(r.m_bShowInReader, sample.m_bShowInReader);
  EXPECT_EQ(r.m_nBorder, sample.m_nBorder);
  EXPECT_EQ(r.m_strFaceImage, "");
  EXPECT_EQ(r.m_strRolloverImage, "");
  EXPECT_EQ(r.m_strCaption, "");
  EXPECT_EQ(r.m_strToolTip, "");
}

// A variable stored with the other type counts as missing: the border keeps 2 and does not become
// 7, and the caption is empty, not "5".
TEST(FunctionButtonRecordTest, TextWhereAnIntegerBelongsIsIgnored) {
  CDataChunk chunk;
  chunk.SetString(115, "7");
  chunk.SetInt(116, 5);
  FunctionButtonRecord r;
  r.m_nBorder = 2;
  r.Load(chunk);
  EXPECT_EQ(r.m_nBorder, 2);
  EXPECT_EQ(r.m_strCaption, "");
}

}  // namespace
