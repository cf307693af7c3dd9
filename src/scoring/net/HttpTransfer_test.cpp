/*
 * Checks the HTTP engine against a loopback server, and the status table on its own. Most transfer
 * tests go through Download, which starts an engine, waits for its completion and joins the
 * worker; those that need to act in between, or expect no ordinary start, drive Setup and Start
 * themselves. CapturedMessages collects the message boxes, so a test can tell a failure the user
 * hears of from a silent one.
 */
#include "scoring/net/HttpTransfer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/testing/ScopedAnswers.h"
#include "scoring/net/testing/LoopbackServer.h"
#include "scoring/net/testing/TransferTesting.h"
#include "testsupport/TestEnv.h"

namespace net {
namespace {

using testing::CCompletionProbe;
using testing::PatternBytes;
using testing_support::CapturedMessages;

// The cases sit on the edges of the rules: 499 and 599 end their ranges, 600 lies just past them,
// and 406 and 502 have no table entry and take the numbered text.
TEST(HttpStatusRejection, FollowsTheStatusTable) {
  const struct {
    long status;
    const char* text;
  } cases[] = {
      {200, ""},
      {204, ""},
      {100, ""},
      {303, ""},
      {304, ""},
      {600, ""},
      {301, "Http Error: Object permanently moved."},
      {302, "Http Error: Object temporarily moved."},
      {400, "Http Error: Server returned error: Unintelligble request."},
      {401, "Http Error: Access Denied."},
      {404, "Http Error: Requested URL not found."},
      {406, "Http Request Error: 406"},
      {410, "Http Error: Resource is no longer available."},
      {499, "Http Request Error: 499"},
      {500, "Http Error 500: Unknown server error"},
      {502, "Http Server Error: 502"},
      {504, "Http Error 504: Gateway Timed Out."},
      {599, "Http Server Error: 599"},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpStatusRejection(c.status), c.text) << c.status;
}

class HttpTransferTest : public testing::CServerSuite {
 protected:
  void SetUp() override {
    CServerSuite::SetUp();
    // The base fixture's SetUp has to run first: it provides the folder in m_local, which this
    // line turns into the path of a file.
    m_local += "/download.bin";
  }
  static std::string Url(const std::string& path) { return Servers().HttpUrl(path); }
  // Runs one download to its completion; its result.
  intptr_t Download(CHttpTransfer& engine, const std::string& path) {
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), m_local, &m_session, CHttpTransfer::kDefaultMessage, "", "");
    // -2 is no result the tests expect, so a refused start shows up as a failure instead of
    // waiting for a completion that never comes.
    if (engine.Start(Url(path)) != CHttpTransfer::kStarted) return -2;
    const intptr_t result = probe.WaitResult();
    // Joined before the checks: the completion comes from the worker's own thread, and only after
    // its end can no second one follow.
    engine.Join();
    EXPECT_EQ(probe.Count(), 1u);
    EXPECT_EQ(engine.GetState(), CHttpTransfer::kEnded);
    return result;
  }

  // Engines get a pointer to this session; as a fixture member it outlives the engines, which are
  // local to the test bodies.
  CInternetSession m_session{"Corvane", ""};
};

TEST_F(HttpTransferTest, DownloadWithContentLengthKnowsItsTotal) {
  // 300000 bytes are 18 full blocks of 16,384 and a rest of 5,088, so both whole blocks and a
  // partial last one have to be written.
  const std::string bytes = PatternBytes(300000);
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("course.bin"), bytes));
  CapturedMessages boxes;
  CHttpTransfer engine;
  EXPECT_EQ(Download(engine, "course.bin"), 0) << engine.GetFailureText();
  EXPECT_EQ(engine.GetStatus(), 200);
  EXPECT_EQ(engine.GetTotalBytes(), 300000);
  EXPECT_EQ(engine.GetBytesDone(), 300000);
  EXPECT_TRUE(testenv::ReadFileBytes(m_local) == bytes) << "content differs";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HttpTransferTest, DownloadWithoutContentLengthKeepsTheTotalUnknown) {
  CapturedMessages boxes;
  CHttpTransfer engine;
  EXPECT_EQ(Download(engine, "nolength/50000"), 0) << engine.GetFailureText();
  // -1 stands for an unknown total: HeaderCallback sets one only when curl reports a length of 0
  // or more.
  EXPECT_EQ(engine.GetTotalBytes(), -1);
  EXPECT_EQ(engine.GetBytesDone(), 50000);
  EXPECT_TRUE(testenv::ReadFileBytes(m_local) == PatternBytes(50000)) << "content differs";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HttpTransferTest, StatusesShowTheirTextsAndStopOrGoOn) {
  const struct {
    const char* path;
    intptr_t result;
    const char* box;  // "" for none
  } cases[] = {
      {"status/404", 1, "Http Error: Requested URL not found."},
      {"status/499", 1, "Http Request Error: 499"},
      {"status/502", 1, "Http Server Error: 502"},
      {"status/301", 1, "Http Error: Object permanently moved."},
      {"status/302", 1, "Http Error: Object temporarily moved."},
      {"status/406", 1, "Http Request Error: 406"},
      {"status/600", 0, ""},
      {"status/303", 0, "Redirected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    CapturedMessages boxes;
    // A new engine for each case, while m_local is the same path throughout: the body check on
    // "status/600" also shows that the file holds this answer.
    CHttpTransfer engine;
    EXPECT_EQ(Download(engine, c.path), c.result);
    if (*c.box == '\0') {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(testenv::ReadFileBytes(m_local), "status body\n");
    } else {
      // ASSERT, because the next lines index boxes[0]; the result 1 block below relies on it too,
      // as each case with result 1 also names a box.
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.box);
    }
    if (c.result == 1) {
      EXPECT_EQ(engine.GetFailureText(), c.box);
      EXPECT_EQ(boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
      // The refusal's body is not taken for the file.
      EXPECT_EQ(engine.GetBytesDone(), 0);
    }
  }
}

TEST_F(HttpTransferTest, BodyShorterThanItsLengthFails) {
  CapturedMessages boxes;
  CHttpTransfer engine;
  EXPECT_EQ(Download(engine, "short/20000"), 1);
  EXPECT_EQ(engine.GetTotalBytes(), 20000);
  // The header promises 20000 bytes and 10000 arrive: the count keeps what was received, and the
  // gap makes the result 1.
  EXPECT_EQ(engine.GetBytesDone(), 10000);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, engine.GetFailureText());
  EXPECT_FALSE(engine.GetFailureText().empty());
}

TEST_F(HttpTransferTest, RefusedConnectionIsToldAndStillCompletes) {
  CapturedMessages boxes;
  CHttpTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), m_local, &m_session, CHttpTransfer::kDefaultMessage, "", "");
  // No server listens on this port, so Start succeeds and the failure comes later, from the
  // worker, with its one completion.
  const int port = testing::UnusedLoopbackPort();
  ASSERT_EQ(engine.Start("http://127.0.0.1:" + std::to_string(port) + "/x"), CHttpTransfer::kStarted);
  EXPECT_EQ(probe.WaitResult(), 1);
  engine.Join();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, engine.GetFailureText());
}

TEST_F(HttpTransferTest, AbortEndsASlowBodyWithResultOneAndNoBox) {
  CapturedMessages boxes;
  CHttpTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), m_local, &m_session, CHttpTransfer::kDefaultMessage, "", "");
  ASSERT_EQ(engine.Start(Url("slow/400000")), CHttpTransfer::kStarted);
  // Waiting for the first bytes puts the abort in the middle of the body; without it the state and
  // total checked next might not be set yet.
  ASSERT_TRUE(testing::WaitUntil([&] { return engine.GetBytesDone() > 0; }));
  EXPECT_EQ(engine.GetState(), CHttpTransfer::kTransferring);
  EXPECT_EQ(engine.GetTotalBytes(), 400000);
  engine.Abort();
  EXPECT_EQ(probe.WaitResult(), 1);
  engine.Join();
  EXPECT_LT(engine.GetBytesDone(), 400000);
  // A cancelled transfer stays silent, unlike the network failures above, though both give result
  // 1.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HttpTransferTest, UnreadableUrlIsToldAndReturnsOne) {
  CapturedMessages boxes;
  CHttpTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), m_local, &m_session, CHttpTransfer::kDefaultMessage, "", "");
  // Start returns before it launches a worker, which is why the checks below find no local file
  // and no completion.
  EXPECT_EQ(engine.Start("no url at all"), CHttpTransfer::kBadUrl);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error: Can only use URLs beginning with http://");
  EXPECT_FALSE(std::filesystem::exists(m_local));
  EXPECT_EQ(probe.Count(), 0u);
}

}  // namespace
}  // namespace net
