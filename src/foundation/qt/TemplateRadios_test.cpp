#include <gtest/gtest.h>

#include <QRadioButton>
#include <vector>

#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/TemplateDialog.h"
#include "foundation/qt/testing/DialogTesting.h"

namespace {

using K = res::ControlKind;

// Three groups: 1101-1103, then (after a check box) 1201-1202, then 1301-1302, which follows
// 1202 directly and starts its own group by its style.
constexpr res::ControlTemplate kRadioControls[] = {
    {K::GroupBox, 1100, "Colour", 7, 7, 80, 50},
    {K::RadioButton, 1101, "Red", 12, 17, 60, 10},
    {K::RadioButton, 1102, "Green", 12, 29, 60, 10},
    {K::RadioButton, 1103, "Blue", 12, 41, 60, 10},
    {K::CheckBox, 1150, "Bold", 100, 7, 60, 10},
    {K::RadioButton, 1201, "Up", 100, 20, 60, 10},
    {K::RadioButton, 1202, "Down", 100, 32, 60, 10},
    {K::RadioButton, 1301, "Left", 100, 44, 60, 10, res::kGroup},
    {K::RadioButton, 1302, "Right", 100, 56, 60, 10},
    {K::DefPushButton, 1, "OK", 100, 70, 50, 14},
};
constexpr res::DialogTemplate kRadioTemplate{900, "Radios", 170, 90, kRadioControls};

class RadioDialog : public CTemplateDialog {
 public:
  RadioDialog() : CTemplateDialog(&kRadioTemplate, nullptr) {}
  std::vector<int> clicked;

 protected:
  void OnCommand(int id, int code) override {
    if (code == kBnClicked) clicked.push_back(id);
  }
};

QRadioButton* Radio(const RadioDialog& dlg, int id) { return dlg.Item<QRadioButton>(id); }

}  // namespace

TEST(TemplateRadios, RadiosInARowExcludeEachOtherAndNoOtherGroup) {
  RadioDialog dlg;
  dlg.EnsureInitialized();
  for (int id : {1101, 1102, 1103, 1201, 1202, 1301, 1302}) {
    ASSERT_NE(Radio(dlg, id), nullptr) << id;
    EXPECT_EQ(ui::WindowClassName(Radio(dlg, id)), "BUTTON") << id;
  }
  // A click in each group, one after the other: every group keeps its own choice.
  const struct {
    int click;
    std::vector<int> checked;
  } steps[] = {
      {1102, {1102}},
      {1201, {1102, 1201}},
      {1302, {1102, 1201, 1302}},
      {1101, {1101, 1201, 1302}},
      {1202, {1101, 1202, 1302}},
      {1301, {1101, 1202, 1301}},
  };
  for (const auto& step : steps) {
    dialog_testing::SendMouse(Radio(dlg, step.click), QEvent::MouseButtonPress, Qt::LeftButton);
    dialog_testing::SendMouse(Radio(dlg, step.click), QEvent::MouseButtonRelease, Qt::LeftButton);
    std::vector<int> checked;
    for (int id : {1101, 1102, 1103, 1201, 1202, 1301, 1302})
      if (Radio(dlg, id)->isChecked()) checked.push_back(id);
    EXPECT_EQ(checked, step.checked) << step.click;
  }
  // Each click reached the dialog as the radio's own click.
  EXPECT_EQ(dlg.clicked, (std::vector<int>{1102, 1201, 1302, 1101, 1202, 1301}));
}

TEST(TemplateRadios, ExchangeGivesThePlaceInTheGroupAndMinusOneForNone) {
  RadioDialog dlg;
  dlg.EnsureInitialized();
  const struct {
    int first;
    int load;
    std::vector<int> checked;  // of that group, after loading
    int saved;
  } cases[] = {
      {1101, 2, {1103}, 2},
      {1101, 0, {1101}, 0},
      {1101, -1, {}, -1},
      {1101, 7, {}, -1},  // no such place: the group is cleared
      {1201, 1, {1202}, 1},
      {1301, 0, {1301}, 0},
  };
  for (const auto& c : cases) {
    int value = c.load;
    dlg.ExchangeRadio(c.first, value, false);
    std::vector<int> checked;
    for (int id = c.first; id < c.first + 3; ++id)
      if (QRadioButton* radio = Radio(dlg, id); radio && radio->isChecked()) checked.push_back(id);
    EXPECT_EQ(checked, c.checked) << c.first << " " << c.load;
    int saved = 99;
    dlg.ExchangeRadio(c.first, saved, true);
    EXPECT_EQ(saved, c.saved) << c.first << " " << c.load;
  }
  // Loading one group leaves the others as they were.
  int value = 1;
  dlg.ExchangeRadio(1101, value, false);
  value = 1;
  dlg.ExchangeRadio(1301, value, false);
  int other = 99;
  dlg.ExchangeRadio(1101, other, true);
  EXPECT_EQ(other, 1);
  // No radio of that id: the value stays.
  int untouched = 5;
  dlg.ExchangeRadio(1150, untouched, true);
  EXPECT_EQ(untouched, 5);
}
