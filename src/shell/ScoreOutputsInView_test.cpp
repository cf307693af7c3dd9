// A test's end on the real view sends its score everywhere the course asks: the learner answers
// the questions of a built course, leaves the test, and the tracking file is written, mailed to an
// aiosmtpd sink and uploaded to a pyftpdlib server, both on 127.0.0.1 and started here.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "foundation/Settings.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "questions/MCQuestionPage.h"
#include "questions/qt/ChoiceQuestionWindow.h"
#include "richtext/qt/TrackingButton.h"
#include "shell/ViewTestSupport.h"
#include "scoring/net/testing/LoopbackServer.h"
#include "scoring/net/testing/SmtpTestServers.h"
#include "scoring/qt/EndOfTestDlgs.h"

namespace {

// The score demo's description with its two folders filled in.
std::string ScoreOutputsCourse(const std::string& scoreFolder, const std::string& ftpFolder) {
  std::ifstream in(CORVANE_SCORE_DEMO);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@SCORE_FOLDER@", scoreFolder}, {"@FTP_FOLDER@", ftpFolder}})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  return text;
}

std::vector<std::string> ScoreOutputsLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ScoreOutputsFields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  return fields;
}

}  // namespace

TEST(ScoreOutputsInView, AFinishedTestIsWrittenMailedAndUploaded) {
  smtptest::FreshProfile profile;
  smtptest::SinkServer sink;
  ASSERT_NE(sink.port(), 0) << "aiosmtpd did not start";
  net::testing::CTestServers servers;
  ASSERT_TRUE(servers.Start()) << "the FTP server did not start";
  std::filesystem::create_directories(servers.Remote("inbox"));
  smtptest::PointClientAt(sink.port());
  g_ScoringSMTPServer = "127.0.0.1";
  const std::string scores = testenv::MakeTempDir("scores-in-view");

  // The folder URL without its "/": the writer adds it before the file's name.
  const std::string description = testenv::MakeTempDir("scored-course") + "/scored.course";
  {
    std::ofstream out(description);
    out << ScoreOutputsCourse(scores, servers.FtpUrl("inbox"));
  }
  const std::string path = viewtest::BuildDescribedCourse(description.c_str(), "scored");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;

  viewtest::TestSideHooks hooks;
  CLoginDlg::SetPresenter([](CLoginDlg& dlg) {
    dlg.SetLearnerFields({"", "smith"});
    return 1;
  });
  int questionsLeft = 0;
  CQuestionsLeftDlg::SetPresenter([&](CQuestionsLeftDlg&) {
    ++questionsLeft;
    return platform::kIdOk;
  });
  // The Score window opens on the written record; it is looked at here and closed.
  std::vector<std::string> summary;
  std::string trackingPathShown;
  CScoreDlg::SetPresenter([&](CScoreDlg& dlg) {
    CScoreWnd wnd(dlg.GetScoreRecord(), nullptr);
    wnd.show();
    QCoreApplication::processEvents();
    for (int row = 0; wnd.Summary() && row < wnd.Summary()->rowCount(); ++row)
      summary.push_back(wnd.Summary()->GetItemText(row, 0) + "=" + wnd.Summary()->GetItemText(row, 1));
    if (dlg.GetScoreRecord()) trackingPathShown = dlg.GetScoreRecord()->m_strTrackingPath;
    if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
      EXPECT_TRUE(wnd.grab().toImage().save(QString::fromStdString(std::string(demo) + "/score-dialog-in-view.png")));
    }
    return platform::kIdOk;
  });

  // Boxes are recorded (and answered OK); the mail and transfer dialogs run for real.
  testing_support::CapturedMessages boxes;
  {
    CCorvaneDoc doc;
    CCorvaneView view;
    view.SetDocument(&doc);
    doc.SetView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    view.OnInitialUpdate();
    ASSERT_TRUE(testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; }));
    CPage* first = view.GetCurrentPage();
    ASSERT_GT(first->GetButtonCount(), 0);
    auto* holder = dynamic_cast<CQtPageWindow*>(first->GetButton(0)->GetPageWindow());
    ASSERT_NE(holder, nullptr);
    viewtest::ClickMiddle(holder->Widget());
    ASSERT_TRUE(testing_support::RunUntil([&] { return view.IsTestRunning(); }));
    ASSERT_TRUE(testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; }));

    EXPECT_TRUE(viewtest::PressAnswer(view, "Paris"));
    EXPECT_TRUE(viewtest::PressAnswer(view, "Milan"));
    QCoreApplication::processEvents();
    // Next on the test's only page leaves it: nothing is left open, so no Questions Left.
    view.OnPageNext();
    ASSERT_TRUE(testing_support::RunUntil([&] { return !view.IsTestRunning(); }));
    EXPECT_TRUE(testing_support::RunUntil([&] { return !summary.empty(); }));
    view.ResetView();
    doc.OnCloseDocument();
  }
  EXPECT_EQ(questionsLeft, 0);
  std::vector<std::string> texts;
  for (const platform::MessageBoxRequest& r : boxes.boxes) texts.push_back(r.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Test Complete"});

  // The tracking file: its name, its key, score and question lines.
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(scores)) written.push_back(e.path().filename().string());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(std::regex_match(written[0], std::regex("[0-9]{12}[0-9B-HJ-NP-TV-Z]{3}\\.TXT"))) << written[0];
  const std::string file = scores + "/" + written[0];
  EXPECT_EQ(trackingPathShown, file);
  const std::string bytes = testenv::ReadFileBytes(file);
  const std::vector<std::string> lines = ScoreOutputsLines(bytes);
  ASSERT_GE(lines.size(), 6u) << bytes;
  EXPECT_EQ(lines[0].substr(0, 10), "\"Field1\",\"");
  const std::vector<std::string> score = ScoreOutputsFields(lines[1]);
  ASSERT_EQ(score.size(), 21u) << lines[1];
  EXPECT_EQ(score[0], "\"\"");
  EXPECT_EQ(score[1], "\"smith\"");
  EXPECT_EQ(score[8], "\"FINAL.TST\"");
  EXPECT_EQ(score[10], "\"Final exam\"");
  EXPECT_EQ(score[16], "2");   // total questions
  EXPECT_EQ(score[17], "1");   // answered correctly
  EXPECT_EQ(score[18], "10");  // points earned
  EXPECT_EQ(score[20], "50.000000");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "\"PageGuid\",\"ReportName\",\"Correct\",\"EarnedPoints\",\"Seen\",\"Answered\",\"Value\"");
  const std::vector<std::string> france = ScoreOutputsFields(lines[4]);
  const std::vector<std::string> italy = ScoreOutputsFields(lines[5]);
  ASSERT_EQ(france.size(), 7u) << lines[4];
  ASSERT_EQ(italy.size(), 7u) << lines[5];
  EXPECT_EQ(france[1], "\"Capital of France\"");
  EXPECT_EQ(france[2] + "," + france[3] + "," + france[5], "1,10,1");
  EXPECT_EQ(italy[1], "\"Capital of Italy\"");
  EXPECT_EQ(italy[2] + "," + italy[3] + "," + italy[5], "0,0,1");

  // The report reached the sink with the file attached, byte for byte.
  ASSERT_TRUE(sink.WaitForMessages(1, 20000));
  std::string attachment;
  const std::string parsed = sink.Parsed(&attachment);
  EXPECT_NE(parsed.find("Subject: Vexanta Corvane Score Report"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("To: coach@example.org"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Attachment: " + written[0]), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Points Earned:      10\\n"), std::string::npos) << parsed;
  EXPECT_EQ(attachment, bytes);

  // The file reached the FTP folder under its own name.
  EXPECT_EQ(testenv::ReadFileBytes(servers.Remote("inbox/" + written[0])), bytes);

  // The Score window showed the same totals.
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Total Questions=2"), summary.end());
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Percent Correct=50.00%"), summary.end());
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Field 2=smith"), summary.end());
  g_ScoringSMTPServer = "";
}
