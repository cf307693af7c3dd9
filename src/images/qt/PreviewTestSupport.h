#pragma once
// Test helper of the authoring dialogs: a plain 24-bit grey picture file for their previews.
#include <gtest/gtest.h>

#include <string>

#include "foundation/testing/DibPictures.h"
#include "images/DibUtilities.h"
#include "testsupport/TestEnv.h"

namespace previewtest {

// Writes a width x height picture of one grey into a new temporary folder; its path.
inline std::string GreyPicture(const std::string& folder, int32_t width, int32_t height) {
  dibtest::DibSpec s;
  s.width = width;
  s.height = height;
  s.data = std::string(static_cast<size_t>(((width * 3 + 3) / 4) * 4 * height), '\x60');
  const std::string path = testenv::MakeTempDir(folder) + "/pic.bmp";
  EXPECT_EQ(images::SaveDibFile(path, dibtest::Dib(s)), 1);
  return path;
}

}  // namespace previewtest
