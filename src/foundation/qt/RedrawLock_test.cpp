/*
 * Follows one main window through nested locks, a reset and a lock that outlives the reset,
 * checking the shared count and the window's update flag.
 */
#include "foundation/qt/RedrawLock.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <memory>

#include "platform/qt/WindowData.h"

TEST(RedrawLock, NestedLocksKeepDrawingOffUntilTheLast) {
  platform::SetMainWindow(nullptr);
  {
    CRedrawLock none;  // no main window: nothing counts
    EXPECT_EQ(CRedrawLock::Depth(), 0);
  }
  EXPECT_EQ(CRedrawLock::Depth(), 0);

  auto frame = std::make_unique<QMainWindow>();
  platform::SetMainWindow(frame.get());
  {
    CRedrawLock outer;
    EXPECT_FALSE(frame->updatesEnabled());
    {
      CRedrawLock inner;
      EXPECT_EQ(CRedrawLock::Depth(), 2);
    }
    EXPECT_FALSE(frame->updatesEnabled());
  }
  EXPECT_TRUE(frame->updatesEnabled());
  EXPECT_EQ(CRedrawLock::Depth(), 0);

  // On the heap so that it can be deleted after Reset has already forgotten it.
  auto* leaked = new CRedrawLock;
  EXPECT_FALSE(frame->updatesEnabled());
  CRedrawLock::Reset();
  EXPECT_TRUE(frame->updatesEnabled());
  EXPECT_EQ(CRedrawLock::Depth(), 0);
  { CRedrawLock again; EXPECT_FALSE(frame->updatesEnabled()); }
  EXPECT_TRUE(frame->updatesEnabled());
  // Starts the late unlock from a count of zero.
  CRedrawLock::Reset();
  delete leaked;  // after a reset, a late unlock goes below zero but never turns drawing off
  EXPECT_TRUE(frame->updatesEnabled());
  CRedrawLock::Reset();
  // The frame dies at the end of this test; later tests must not find its pointer.
  platform::SetMainWindow(nullptr);
}
