#pragma once
// What a course description refers to, gathered while it is read and checked once the whole
// course is known: a reference the player would not find, or what it could not play (a login that
// lets a listed learner not in, a sound its player cannot read, an answer link to a question that
// is not on its page), is an error at the line that makes it;
// a page object reaching outside the page or a caption wider than its button is a warning, since
// the player copes with both but an author rarely means them.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "storage/DataChunk.h"
#include "storage/Guid.h"

namespace coursebuilder {

// One finding at a line of the description.
struct DescriptionFinding {
  int line = 0;
  std::string message;
};

// Every action id a description may give: the rows of the action table and the ids the
// performer knows beside them.
bool IsKnownActionId(int32_t id);

// What an action names, each with the line that gives it (the action's own line when not given).
struct ActionReferences {
  int line = 0;
  int32_t id = -2;
  int idLine = 0;
  std::string media;
  int mediaLine = 0;
  std::string navObject;
  int navObjectLine = 0;
  bool jumpByTitle = false;
  int32_t bookId = -1;
  CGuid pageGuid;
  int targetLine = 0;
  std::string target;        // what actions 6, 20 and 21 open
  bool hasText = false;      // the rich text of actions 2 and 10
  std::string question, answer;  // the answer action 516 presses
  int questionLine = 0, answerLine = 0;
  // Where the action stands when its lines cannot say it (an object of a template), for the
  // messages: " of the button of the template \"x.cxf\"".
  std::string where;
};

// The login of a course's tests as its blocks describe it: the login-config block (its flags as
// stored, a flag set when not empty) and the users of the login-users block.
struct LoginConfigRef {
  bool known = true;  // false when a line of the block was refused: its flags are not known
  int line = 0;
  int requiredLine = 0, shownLine = 0;  // 0 where the line is not given
  std::vector<std::string> names, required, shown;
};
struct LoginUserRef {
  int line = 0;
  std::vector<std::string> fields;
};

// A question on a page, as the player's question record reads it from its chunk: the text an
// action 516 names it by (its GUID) and, for a choice question, its answers (identity, text).
struct PageQuestionRef {
  int line = 0;
  std::string kind;  // the chunk's name: MC, TF, ORDER, MMC, FIB or MATCH
  std::string guidText;
  std::vector<std::pair<std::string, std::string>> answers;
};
// The question of a question object's chunk; false for a chunk that is no question.
bool PageQuestionOf(const CDataChunk& chunk, PageQuestionRef& question);

// What the action stored in a chunk names (an object's own action variables, or those of an
// action sub-chunk); the lines are left 0.
ActionReferences ActionReferencesOf(const CDataChunk& chunk);

class DescriptionChecks {
 public:
  void Action(const ActionReferences& action);
  // An action id given on its own (an answer's actions).
  void ActionId(int line, int32_t id);
  // A file the player reads from the course (or from an absolute path on disk); what names it in
  // the message ("picture", "video", "button face", ...).
  void File(int line, const std::string& what, const std::string& name);
  // A picture the player reads by the kind its name's extension gives wherever it takes any kind
  // it knows (the Image Viewer of action 8, a button's picture face, a gradient): a name the
  // image of a page would refuse, or one of no kind, is refused at its line.
  void PictureName(int line, const std::string& what, const std::string& name);
  // A picture shown in a window of that size (0 x 0: at its own size, as everywhere but in a
  // page's image that scales it): one the player's decoder refuses as too large there, asked from
  // its header without decoding it, is refused at its line.
  void PictureShown(int line, const std::string& what, const std::string& name, int32_t width, int32_t height) {
    m_shown.push_back({line, what, name, width, height});
  }
  // Whether the bytes of every picture named (by a picture extension) must be a picture of that
  // kind: for a course a learner opens; tests' fixtures may stand in any bytes for a picture.
  void CheckPictureContents(bool check) { m_pictureContents = check; }
  // The files on disk named by their full path (what the checks read of them included).
  std::vector<std::string> FilesOnDisk() const;
  // A book file a test configuration draws questions from.
  void TestBook(int line, const std::string& fileName);
  void Error(int line, std::string message) { m_errors.push_back({line, std::move(message)}); }
  void Warning(int line, std::string message) { m_warnings.push_back({line, std::move(message)}); }

  // A test configuration (its restrict line, 0 when not given) and the login's blocks.
  void Test(int line, const std::string& name, int restrictLine, int32_t restrict);
  void LoginConfig(const LoginConfigRef& config) { m_loginConfig = config; }
  // known: false when a line of the block was refused.
  void LoginUsers(int line, std::vector<LoginUserRef> users, bool known) {
    m_usersLine = line, m_users = std::move(users), m_usersKnown = known;
  }

  // The page being read (opened at that line): the actions and questions met until EndPage stand
  // on it. Pages are counted from 0 in the order begun.
  void BeginPage(int line) { m_pageObjects.clear(), m_pageQuestions.emplace_back(), m_pageWays.push_back({line, -1, CGuid(), {}, false}), m_inPage = true; }
  size_t PagesBegun() const { return m_pageWays.size(); }
  // Page n (as counted by BeginPage), once its book id and GUID are known.
  void PageIdentity(size_t n, int32_t bookId, const CGuid& guid, const std::string& title);
  // The certificate page a test shows a passing learner.
  void Certificate(const std::string& test, int32_t bookId, const CGuid& guid) {
    m_certificates.push_back({test, bookId, guid});
  }
  void EndPage() { m_inPage = false; }
  // An object of the page being read, by its chunk's name, in the order the page holds them: one
  // past the number of its kind the player's page holds (CPage's tables) is refused at its line.
  void PageObject(int line, const std::string& chunkName);
  void Question(const PageQuestionRef& question) {
    if (m_inPage) m_pageQuestions.back().push_back(question);
  }

  // The books and pages described, and the page size of the settings.
  void KnownBook(int32_t id, const std::string& fileName);
  void KnownPage(int32_t bookId, const CGuid& guid);
  void PageSize(int32_t width, int32_t height) { m_pageWidth = width, m_pageHeight = height; }

  // A page object's rectangle, each of its fields where the object gives it (what names it in the
  // message), and a button's caption.
  void Object(int line, const std::string& what, std::optional<int32_t> x, std::optional<int32_t> y,
              std::optional<int32_t> width, std::optional<int32_t> height);
  void Caption(int line, const std::string& caption, int32_t buttonWidth);

  // The findings, each list in line order. subfile gives the bytes of a sub-file of the course,
  // null for a name the course does not hold.
  void Check(const std::function<const std::string*(const std::string&)>& subfile,
             std::vector<DescriptionFinding>& errors, std::vector<DescriptionFinding>& warnings) const;

 private:
  struct FileRef {
    int line;
    std::string what;
    std::string name;
  };
  // The bytes of a picture found (the first ones on disk), or why they are not a picture of the
  // kind its name says; empty when it is, or the file is not found (said elsewhere).
  static std::string PictureRefusal(const FileRef& f, const std::string* subfile);
  struct ShownRef {
    int line;
    std::string what;
    std::string name;
    int32_t width, height;
  };
  std::vector<ShownRef> m_shown;
  // Why the player refuses the picture as too large where it is shown; empty when it shows it, or
  // its bytes are not found or not of its kind (said elsewhere).
  static std::string PictureSizeRefusal(const ShownRef& p, const std::string* subfile);
  bool m_pictureContents = false;
  // The objects of each kind the page being read holds so far (PageObject).
  std::vector<int32_t> m_pageObjects;
  struct Rect {
    int line;
    std::string what;
    std::optional<int32_t> x, y, width, height;
  };
  struct CaptionRef {
    int line;
    std::string caption;
    int32_t width;
  };
  struct PageRef {
    int line;
    int32_t bookId;
    CGuid guid;
  };
  // A page: where it was described, what it is, and whether an action on it leads on from it (Next,
  // Exit, Close current book: what ends a test on its certificate page).
  struct PageWay {
    int line;
    int32_t bookId;
    CGuid guid;
    std::string title;
    bool leadsOn;
  };
  struct CertificateRef {
    std::string test;
    int32_t bookId;
    CGuid guid;
  };
  void LeadsOn(int32_t id);
  struct TestRef {
    int line;
    std::string name;
    int restrictLine;
    int32_t restrict;
  };
  struct SoundRef {
    int line;
    int32_t id;
    std::string where;
    std::string name;
  };
  struct AnswerLink {
    int line;  // the question line (the action's when not given)
    int answerLine;
    size_t page;
    std::string where;
    std::string question, answer;
  };
  void CheckLogin(std::vector<DescriptionFinding>& errors,
                  const std::function<const std::string*(const std::string&)>& subfile) const;
  // `bytes`: the sub-file, or the first bytes of the file on disk at `disk`, which a wave file is
  // then read from as the player reads it.
  void CheckSound(const SoundRef& sound, const std::string& bytes, const std::filesystem::path& disk,
                  std::vector<DescriptionFinding>& errors) const;
  void CheckWave(const SoundRef& sound, const std::string& bytes, const std::filesystem::path& disk,
                 std::vector<DescriptionFinding>& errors) const;
  void CheckAnswerLink(const AnswerLink& link, std::vector<DescriptionFinding>& errors) const;

  std::vector<DescriptionFinding> m_errors;
  std::vector<DescriptionFinding> m_warnings;
  std::vector<TestRef> m_testConfigs;
  std::optional<LoginConfigRef> m_loginConfig;
  int m_usersLine = 0;
  bool m_usersKnown = true;
  std::vector<LoginUserRef> m_users;
  std::vector<SoundRef> m_sounds;
  std::vector<AnswerLink> m_answerLinks;
  std::vector<std::vector<PageQuestionRef>> m_pageQuestions;
  std::vector<PageWay> m_pageWays;
  std::vector<CertificateRef> m_certificates;
  bool m_inPage = false;
  std::vector<FileRef> m_files;
  std::vector<FileRef> m_tests;
  std::vector<FileRef> m_testBooks;
  std::vector<PageRef> m_pageRefs;
  std::vector<Rect> m_objects;
  std::vector<CaptionRef> m_captions;
  std::set<int32_t> m_bookIds;
  std::set<std::string> m_bookFiles;
  std::vector<std::pair<int32_t, CGuid>> m_pages;
  int32_t m_pageWidth = 640;
  int32_t m_pageHeight = 480;
};

// The width a caption takes on a button, estimated from its characters ("&" before a letter marks
// the shortcut and takes no room) at the caption font's average width, plus the frame.
int32_t EstimatedCaptionWidth(const std::string& caption);

}  // namespace coursebuilder
