// A frame with a multi-line text edit, run by kzrun with --capture, against the checked
// picture in reference/: ruled lines, a selection and the vertical scroll bar.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_capture.h"

namespace {

TEST(TextEditCapture, RenderedFrameMatchesTheReference) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring picture_path = std::wstring(temp) + L"kz_text_edit_capture.bmp";
  DeleteFileW(picture_path.c_str());
  kztest::ProcessResult run =
      kztest::run_captured(L"tests/controls/text_edit/scripts/text_edit_frame.vbs", picture_path);
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exit_code, 0u) << run.errors;

  kztest::Picture got, expected;
  ASSERT_TRUE(kztest::read_bmp(picture_path, &got));
  ASSERT_TRUE(
      kztest::read_bmp(kztest::source_path(L"tests/controls/text_edit/reference/text_edit_frame.bmp"), &expected));
  ASSERT_EQ(got.width, expected.width);
  ASSERT_EQ(got.height, expected.height);
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      size_t i = static_cast<size_t>(y) * got.width + x;
      if (got.pixels[i] == expected.pixels[i]) continue;
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  EXPECT_EQ(differing, 0) << "first difference at (" << first_x << ", " << first_y << ")";
}

}  // namespace
