/*
 * Tests a question host over a CModelView: loading from a data chunk, saving into one, passing
 * media notices to its child, and a kind that gets no child. Each test sets m_nKind before Create,
 * since the child is made during Create from that kind. UpdateDataChunk works both ways: 0 reads
 * the chunk into the host, 1 writes the host's values into it.
 */
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "questions/MCQuestionPage.h"
#include "storage/ModelView.h"
#include "storage/PageObjects.h"
#include "storage/StorageTestSupport.h"

namespace {

struct HostLoadCase {
  int32_t x, y, width, height;
  int32_t expectedX, expectedY, expectedWidth, expectedHeight;
};

class QuestionHostLoad : public ::testing::TestWithParam<HostLoadCase> {};

TEST_P(QuestionHostLoad, StoredRectangleIsClamped) {
  const HostLoadCase& c = GetParam();
  CModelView view;
  CQuestionBase host(&view);
  host.m_nKind = kQuestionFillInBlank;
  ASSERT_TRUE(host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000));
  CDataChunk chunk;
  chunk.SetName("FIB");
  // Ids 0 to 3 hold x, y, width and height, not the right and bottom edges.
  const int32_t stored[4] = {c.x, c.y, c.width, c.height};
  for (int32_t i = 0; i < 4; ++i) chunk.SetInt(i, stored[i]);
  chunk.SetInt(302, 0);
  chunk.SetInt(13001, 2);
  host.SetDataChunk(chunk);
  host.UpdateDataChunk(0);
  // CRect takes edges, so the first case expects right 5 + 200 = 205 and bottom 6 + 30 = 36.
  EXPECT_EQ(host.GetWindowRect(), CRect(c.expectedX, c.expectedY, c.expectedX + c.expectedWidth,
                                        c.expectedY + c.expectedHeight));
  EXPECT_EQ(host.IsTransparent(), 1) << "the host lets the page show whatever 302 held";
  EXPECT_EQ(host.GetBorder(), 2);
  EXPECT_EQ(host.GetAnswerCount(), 0);
  EXPECT_EQ(host.GetAnswerText(0, 1), "");
}

// Width -5 becomes 200, 10 rises to 25 and 1281 drops to 400. In the last case x -1 and y -7 both
// become 10 and height 1300 becomes 400, while width 100 passes unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, QuestionHostLoad,
                         ::testing::Values(HostLoadCase{5, 6, -5, 30, 5, 6, 200, 30},
                                           HostLoadCase{5, 6, 10, 30, 5, 6, 25, 30},
                                           HostLoadCase{5, 6, 1281, 30, 5, 6, 400, 30},
                                           HostLoadCase{-1, -7, 100, 1300, 10, 10, 100, 400}));

// A child that counts the media notices it is given.
class NoticeCountingChild : public CQuestionChild {
 public:
  NoticeCountingChild(int32_t kind, int* count) : CQuestionChild(kind), m_count(count) {}
  void OnMediaNotify() override { ++*m_count; }

 private:
  // Borrowed: the counter must outlive the child.
  int* m_count;
};

TEST(QuestionHost, MediaNoticesGoToTheChild) {
  int notices = 0;
  CModelView view;
  CQuestionBase host(&view);
  host.m_nKind = kQuestionTrueFalse;
  {
    // The maker below captures a local by reference, so it must not stay installed beyond this
    // test.
    storagetest::ScopedQuestionChildMaker keepMaker;
    GetPageObjectFactories().questionChild = [&notices](int32_t kind) -> std::unique_ptr<CQuestionChild> {
      return std::make_unique<NoticeCountingChild>(kind, &notices);
    };
    ASSERT_EQ(host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000), 1);
  }
  ASSERT_NE(host.GetChild(), nullptr);
  CPageObject& object = host;
  object.OnMediaNotify();
  object.OnMediaNotify();
  EXPECT_EQ(notices, 2);
  // A host without a child takes the notice and does nothing.
  testing_support::CapturedMessages boxes;
  CQuestionBase empty(&view);
  empty.m_nKind = kQuestionList;
  ASSERT_EQ(empty.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1001), 1);
  static_cast<CPageObject&>(empty).OnMediaNotify();
  EXPECT_EQ(notices, 2);
}

TEST(QuestionHost, KindThreeReportsAndStaysWithoutChild) {
  testing_support::CapturedMessages boxes;
  CModelView view;
  CQuestionBase host(&view);
  host.m_nKind = kQuestionList;
  // Create returns 1 even so; the unknown kind shows as one message box and a null child.
  EXPECT_EQ(host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000), 1);
  EXPECT_EQ(host.GetChild(), nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Undefined Question Type");
  EXPECT_EQ(host.GetQuestionName(), "");
}

TEST(QuestionHost, SaveWritesTheHostVariables) {
  CModelView view;
  CQuestionBase host(&view);
  host.m_nKind = kQuestionScoreDisplay;
  // The edges 3 to 203 and 4 to 104 are saved as width 200 and height 100.
  ASSERT_TRUE(host.Create("QuestionBase", "Base", WS_CHILD, CRect(3, 4, 203, 104), 1000));
  host.m_nBookId = 42;
  host.m_pageGuid.SetFromInts(1, 2, 3, 4);
  host.SetTransparent(0, 1);
  host.UpdateDataChunk(1);
  const CDataChunk& chunk = host.GetDataChunk();
  const std::pair<int32_t, int32_t> expected[] = {{0, 3},    {1, 4},      {2, 200},    {3, 100},   {302, 0},
                                                  {13001, 1}, {13009, 42}, {13010, 1}, {13011, 2}, {13020, 3},
                                                  {13021, 4}};
  for (auto [id, value] : expected) {
    // -99 is none of the expected values, so a value left unset fails the comparison too.
    int32_t v = -99;
    EXPECT_TRUE(chunk.GetInt(id, v)) << id;
    EXPECT_EQ(v, value) << id;
  }
}

}  // namespace
