/*
 * Checks the stack of return positions against a view that records the jumps it is given. Entries
 * are pushed, returned through DoReturn or PeekReturn, and then compared with what the view has
 * queued, posted or performed. The view's pending flag stands for a jump already waiting and makes
 * it refuse another.
 */
#include "storage/PageStack.h"

#include <gtest/gtest.h>

#include "storage/ModelTestSupport.h"
#include "storage/StorageTestSupport.h"

namespace {

using storagetest::G;

TEST(PageStack, EmptyStack) {
  storagetest::MessageRecorder messages;
  CPageStack stack;
  modeltest::TestView view;
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.GetTopFlag(3), 3);
  // The view is checked before the stack, so this call ends silently although the stack is empty
  // too; the next one, with a view, shows the message.
  EXPECT_FALSE(stack.DoReturn(nullptr, 1));
  EXPECT_TRUE(messages.boxes.empty()) << "without a view nothing is shown";
  EXPECT_FALSE(stack.DoReturn(&view, 1));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"DoReturn: Page Stack is Empty."}));
  EXPECT_EQ(messages.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  EXPECT_TRUE(view.queued.empty());
}

TEST(PageStack, ReturnsComeBackInReverseOrder) {
  CPageStack stack;
  modeltest::TestView view;
  stack.Push("Basics", 1, G(11), 0);
  stack.Push("Glossary", 2, G(22), 1);
  stack.Push("Test", 3, G(33), 2);
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(stack.GetTopFlag(0), 2);
  EXPECT_TRUE(stack.DoReturn(&view, 1));
  EXPECT_EQ(stack.GetTopFlag(0), 1) << "the previous entry's mode applies again";
  // With post 0 the jump is performed at once, which gives the totals below: two posts and one
  // performed.
  EXPECT_TRUE(stack.DoReturn(&view, 0));
  EXPECT_TRUE(stack.DoReturn(&view, 1));
  EXPECT_EQ(stack.GetTopFlag(4), 4);
  ASSERT_EQ(view.queued.size(), 3u);
  const int32_t ids[] = {3, 2, 1};
  const char* titles[] = {"Test", "Glossary", "Basics"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.queued[i].kind, 0);
    EXPECT_EQ(view.queued[i].bookId, ids[i]);
    EXPECT_EQ(view.queued[i].name, titles[i]);
    // The guids run backwards with the pushes: 33, 22, 11 for i = 0, 1, 2.
    EXPECT_EQ(view.queued[i].guid, G(33 - 11 * static_cast<int32_t>(i)));
    EXPECT_EQ(view.queued[i].extra, 0);
  }
  EXPECT_EQ(view.posts, 2);
  EXPECT_EQ(view.performed, 1);
  EXPECT_TRUE(stack.IsEmpty());
}

TEST(PageStack, RefusedJumpKeepsThePosition) {
  CPageStack stack;
  modeltest::TestView view;
  stack.Push("Basics", 1, G(11), 0);
  view.pending = true;  // a jump is already waiting
  EXPECT_FALSE(stack.DoReturn(&view, 1));
  EXPECT_EQ(stack.GetCount(), 1);
  EXPECT_EQ(view.posts, 0);
  view.pending = false;
  EXPECT_TRUE(stack.DoReturn(&view, 1));
  EXPECT_TRUE(stack.IsEmpty());
  ASSERT_EQ(view.queued.size(), 1u);
  EXPECT_EQ(view.queued[0].bookId, 1);
}

TEST(PageStack, PeekReturnTakesTheOldestAndKeepsIt) {
  CPageStack stack;
  modeltest::TestView view;
  stack.Push("Basics", 1, G(11), 0);
  stack.Push("Glossary", 2, G(22), 1);
  // The front entry, "Basics", is queued although "Glossary" is on top, and both stay on the
  // stack.
  EXPECT_TRUE(stack.PeekReturn(&view, 0));
  EXPECT_EQ(stack.GetCount(), 2);
  ASSERT_EQ(view.queued.size(), 1u);
  EXPECT_EQ(view.queued[0].name, "Basics");
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
