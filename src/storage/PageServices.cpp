// What the view asks of a loaded page: its background, showing its objects, palettes,
// restacking after a layout change, the text of its text boxes and answer selection. None of
// these reads the page file.
#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "storage/ModelView.h"
#include "storage/Page.h"

namespace {

constexpr uint32_t kMsgFile = 77000;
constexpr uint32_t kWhite = 0x00FFFFFF;

}  // namespace

// The solid flag alone decides here, so a page that also has a background image or a gradient
// still gets its colour filled. PaintBackground puts those two first.
void CPage::DrawBackground(const FillRect& fill) const {
  if (!m_pView || !fill) return;
  if (m_bSolidBackground) fill(m_pView->GetClientRect(), m_nBackgroundColour);
}

void CPage::Invalidate() {
  if (m_pView) m_pView->InvalidateView(true);
}

// Only the size of ClientRect() is used: (10, 5, 650, 485) becomes (0, 0, 640, 480), since both
// backgrounds start at the origin.
void CPage::OnSize() {
  CRect client = ClientRect();
  CRect whole(0, 0, client.Width(), client.Height());
  if (m_pBackgroundImage && m_pBackgroundImage->IsWindowCreated()) m_pBackgroundImage->MoveWindow(whole, true);
  if (m_pGradient && m_pGradient->IsWindowCreated()) m_pGradient->MoveWindow(whole, true);
}

// Buttons, questions and text boxes are left as they are. The result is PaintBackground's, so it
// is 0 without a view even though the windows were switched.
BOOL CPage::ShowObjects(int command) {
  for (int32_t i = 0; i < m_nImages; ++i)
    if (CImage* image = GetImage(i)) image->ShowWindow(command);
  // The qualified name calls CPageObject's version directly and bypasses any override; the
  // gradient below is shown the same way.
  for (int32_t i = 0; i < m_nVideos; ++i)
    if (CVideoWnd* video = GetVideo(i)) video->CPageObject::ShowWindow(command);
  if (m_pBackgroundImage && m_pBackgroundImage->IsWindowCreated()) m_pBackgroundImage->ShowWindow(command);
  if (m_pGradient) m_pGradient->CPageObject::ShowWindow(command);
  return PaintBackground();
}

BOOL CPage::PaintBackgroundBeforeLoad() {
  if (!m_pView) return 0;
  BackgroundPaint paint;
  paint.beforeLoad = true;
  if (m_bSolidBackground) {
    paint.kind = BackgroundPaint::kSolid;
    paint.colour = m_nBackgroundColour;
  } else {
    paint.kind = BackgroundPaint::kBlack;
    // This changes the page's own transition, not a copy, so a later PaintBackground passes on the
    // same object.
    m_transition.SetRunCount(2);
  }
  m_pView->PaintPageBackground(paint, m_transition);
  return 1;
}

// The first match wins: image, gradient, solid colour, then black. The pointer in paint.object is
// borrowed; the page keeps ownership.
BOOL CPage::PaintBackground() {
  if (!m_pView) return 0;
  BackgroundPaint paint;
  if (m_pBackgroundImage) {
    paint.kind = BackgroundPaint::kImage;
    paint.object = m_pBackgroundImage.get();
  } else if (m_pGradient) {
    // Copied before the view is called, so that the gradient in paint.object already carries the
    // page's transition.
    m_pGradient->m_transition = m_transition;
    paint.kind = BackgroundPaint::kGradient;
    paint.object = m_pGradient.get();
  } else if (m_bSolidBackground) {
    paint.kind = BackgroundPaint::kSolid;
    paint.colour = m_nBackgroundColour;
  } else {
    paint.kind = BackgroundPaint::kBlack;
  }
  m_pView->PaintPageBackground(paint, m_transition);
  return 1;
}

void CPage::RealizeObjectPalettes() {
  for (int32_t i = 0; i < m_nImages; ++i) {
    if (CImage* image = GetImage(i)) {
      image->GetImagePalette(1);
      image->SelectImagePalette(2, 0);
    }
  }
  for (int32_t i = 0; i < m_nVideos; ++i)
    if (CVideoWnd* video = GetVideo(i)) video->Realize();
  if (m_pBackgroundImage) {
    m_pBackgroundImage->GetImagePalette(1);
    m_pBackgroundImage->SelectImagePalette(2, 0);
  }
  if (m_pGradient) {
    m_pGradient->CreateGradientPalette(1);
    m_pGradient->SelectGradientPalette(2);
  }
}

// The first object that exists gets WM_QUERYNEWPALETTE and each later one WM_PALETTECHANGED. An
// absent object does not use up the first turn: with no images or videos, the background image
// gets the query.
void CPage::OnQueryNewPalette() {
  bool first = true;
  auto send = [&first](CPageObject* object) {
    if (!object) return;
    object->OnPaletteMessage(first ? WM_QUERYNEWPALETTE : WM_PALETTECHANGED, 0);
    first = false;
  };
  auto visit = [&send](const auto& table, int32_t count) {
    // An empty first slot counts as an empty table, whatever the count says.
    if (!table[0]) return;
    for (int32_t i = 0; i < count; ++i) send(table[static_cast<size_t>(i)].get());
  };
  visit(m_images, m_nImages);
  visit(m_videos, m_nVideos);
  send(m_pBackgroundImage.get());
  send(m_pGradient.get());
  visit(m_buttons, m_nButtons);
}

void CPage::OnPaletteChanged(uintptr_t changedWindow) {
  if (m_pView) m_pView->SendPaletteChangedToChildren(changedWindow);
}

// The order of the loops does the work: a kind raised later ends above one raised earlier, even if
// an image was on top before.
void CPage::BringObjectsToTop() {
  // From bottom to top: images, function buttons, question objects, text boxes.
  for (int32_t i = 0; i < m_nImages; ++i)
    if (CImage* image = GetImage(i)) image->SetWindowPos(ZOrder::NotTopMost);
  for (int32_t i = 0; i < m_nButtons; ++i)
    if (CFunctionButton* button = GetButton(i)) button->SetWindowPos(ZOrder::Top);
  for (int32_t i = 0; i < m_nQuestions; ++i)
    if (CQuestionBase* question = GetQuestion(i)) question->SetWindowPos(ZOrder::TopMost);
  for (const auto& editor : m_editors)
    if (editor) editor->SetWindowPos(ZOrder::TopMost);
}

// Takes what stands before the end marker in each text box and joins it without a separator. A
// document without the marker adds nothing.
std::string CPage::GetPlainText() {
  std::string text;
  for (int32_t i = 0; i < m_nEditors; ++i) {
    CEditor* editor = GetEditor(i);
    if (!editor) continue;
    std::string document = editor->GetDocumentString();
    size_t end = document.find(CEditor::kPlainTextEnd);
    if (end != std::string::npos) text.append(document, 0, end);
  }
  return text;
}

void CPage::ApplyToAllEditors(const std::string& word) {
  for (int32_t i = 0; i < m_nEditors; ++i)
    if (CEditor* editor = GetEditor(i)) editor->MarkIndexWord(word, kWhite, 128);
}

// Stops at the first box that does not pass, so the boxes after it are not checked. A page without
// text boxes gives 1.
BOOL CPage::SpellCheckEditors() {
  for (int32_t i = 0; i < m_nEditors; ++i)
    if (CEditor* editor = GetEditor(i); editor && !editor->SpellCheck()) return 0;
  return 1;
}

// Goes on after a match, so several questions of the same name are all answered. An unknown name
// ends silently; an empty slot below the count ends with a message.
void CPage::SelectAnswerByText(const std::string& questionName, const std::string& answer) {
  for (int32_t i = 0; i < m_nQuestions; ++i) {
    CQuestionBase* question = GetQuestion(i);
    if (!question) {
      AppMessageBox(kMsgFile + 1, "Can't find answer to select.", platform::kMbIconStop);
      return;
    }
    if (question->GetQuestionName() != questionName) continue;
    // The press may leave the page (its box lets actions run, an answer's action moves on), and
    // this page with the question: then nothing of it is looked at again.
    CQuestionChild* child = question->GetChild();
    // Fetched before the press, because the child may be gone afterwards. The shared pointer keeps
    // the flag itself readable after that.
    const std::shared_ptr<const bool> alive = child ? child->Alive() : nullptr;
    question->SelectAnswerByText(answer);
    if (alive && !*alive) return;
  }
}

// The first question of that name answers, with its slot as prefix: slot 3 passes "Q3".
std::string CPage::GetAnswerScriptName(const std::string& questionName, const std::string& answer) {
  for (int32_t i = 0; i < m_nQuestions; ++i) {
    CQuestionBase* question = GetQuestion(i);
    if (!question) {
      AppMessageBox(kMsgFile + 2, "Can't find answer to select.", platform::kMbIconStop);
      return {};
    }
    if (question->GetQuestionName() == questionName)
      return question->GetAnswerScriptName(FormatText("Q%u", static_cast<unsigned>(i)), answer);
  }
  return {};
}

void CPage::RunSlideShowDialog() {
  if (m_pView) m_pView->RunSlideShowDialog();
}
