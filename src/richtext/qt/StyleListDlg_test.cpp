/*
 * Runs the style list dialog and the text control's host window without a user. Each dialog test
 * first builds a local style sheet, which the dialog must find through the process-wide store
 * because it is passed only a kind. The tests then compare the row picked in the list with the
 * store index that comes back.
 */
#include "richtext/qt/StyleListDlg.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include "resources/ButtonEditorIds.h"
#include "richtext/StyleSheet.h"

namespace {

richtext::StyleRecord StyleNamed(const std::string& name, int32_t kind) {
  richtext::StyleRecord s;
  s.name = name;
  s.kind = kind;
  return s;
}

TEST(StyleListDialog, ListsTheStylesOfItsKindAndReturnsTheStoreIndex) {
  const richtext::StyleRecord store[] = {StyleNamed("Body", 2), StyleNamed("Strong", 1), StyleNamed("Quote", 2)};
  richtext::CStyleSheetFile sheet(store);
  sheet.SetSaveOnClose(0);
  CStyleListDlg dlg(2, nullptr);
  dlg.EnsureInitialized();
  QListWidget* list = dlg.List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, dlg.GetDlgItem(res::IDC_STYLE_LIST)) << "template 301 holds the list as 781";
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Body");
  EXPECT_EQ(list->item(1)->text(), "Quote");
  list->setCurrentRow(1);
  dlg.accept();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  // Row 1 is "Quote", but its store index is 2: "Strong" at index 1 is of the other kind and has
  // no row, so rows and store indexes differ.
  EXPECT_EQ(dlg.m_nIndex, 2);

  CStyleListDlg none(1, nullptr);
  none.EnsureInitialized();
  ASSERT_EQ(none.List()->count(), 1);
  none.accept();
  EXPECT_EQ(none.m_nIndex, -1) << "nothing chosen";
}

TEST(StyleListDialog, PickingWithoutAChoiceAppliesNoStyle) {
  const richtext::StyleRecord store[] = {StyleNamed("Body", 2)};
  richtext::CStyleSheetFile sheet(store);
  sheet.SetSaveOnClose(0);
  std::vector<richtext::StyleRecord> window = {StyleNamed("Normal", 2)};
  // Headless, the list is answered with its default button and no row chosen.
  EXPECT_EQ(PickStyle(2, window, nullptr), -1);
  // The window's own styles must stay as they were, as only a real choice may add one.
  EXPECT_EQ(window.size(), 1u);
}

TEST(TextControlHost, MadeOnlyByItsClassName) {
  auto host = CreateTextControlHost("CTXWnd", nullptr);
  ASSERT_NE(host, nullptr);
  EXPECT_STREQ(host->GetRuntimeClassName(), "CTXWnd");
  EXPECT_EQ(CreateTextControlHost("CTer", nullptr), nullptr);
}

}  // namespace
