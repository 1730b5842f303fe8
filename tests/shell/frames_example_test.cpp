// The sample examples/frames.vbs run by kzrun with --capture: the picture it leaves
// shows the background, the three boxes and the focus border that its Tab key moved.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/test_capture.h"

namespace {

TEST(FramesExample, CapturedPictureShowsBoxesAndFocus) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring picture_path = std::wstring(temp) + L"kz_frames_capture.bmp";
  DeleteFileW(picture_path.c_str());
  kztest::ProcessResult run = kztest::run_captured(L"examples/frames.vbs", picture_path, {L"1"});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exit_code, 0u) << run.errors;

  kztest::Picture picture;
  ASSERT_TRUE(kztest::read_bmp(picture_path, &picture));
  EXPECT_GT(picture.width, 280);
  EXPECT_GT(picture.height, 180);
  struct Row {
    int x, y;
    unsigned rgb;
    const char* what;
  } rows[] = {
      {5, 5, 0xF0ECE0, "background"},
      {60, 70, 0xC83C3C, "red box"},
      {150, 100, 0x3CA050, "green box"},
      {240, 130, 0x3C5AC8, "blue box"},
      {112, 100, 0x000000, "focus border of the green box"},
      {22, 70, 0xC83C3C, "red box without border"},
  };
  for (const Row& row : rows) EXPECT_EQ(picture.pixel(row.x, row.y), row.rgb) << row.what;
  DeleteFileW(picture_path.c_str());
}

}  // namespace
