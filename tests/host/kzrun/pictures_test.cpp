// The Host object's pictures: Capture takes the frame as it is at once, SamePicture
// compares two files within a tolerance and leaves a picture of the differences.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/kzrun/script_process.h"
#include "host/kzrun/picture_file.h"

namespace kztest {
namespace {

// The temporary path already ends with a backslash, so the name is joined directly; the folder
// returned has none, and callers add their own. A folder left by an earlier run is used again with
// its files still in it, so tests delete the files whose presence or absence they check.
std::wstring scratch_folder(const wchar_t* name) {
  WCHAR temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Keeps one byte of each character, which leaves ASCII text unchanged; the paths and names passed
// here have to be ASCII.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Binary mode keeps the bytes of a picture from being changed as line ends. The stream is a
// temporary, so the file is closed before the function returns and a script can open it at once.
void write_file(const std::wstring& path, const std::string& bytes) {
  std::ofstream(narrow(path), std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True for a folder as well as a file; the search for the suite's folder relies on that.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using kzrun::Picture;

// Pixels lie row by row, so (x, y) is at y * width + x, each as 0xRRGGBB. The cast widens the
// product before it is multiplied.
Picture filled(int width, int height, uint32_t colour) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, colour);
  return picture;
}

TEST(HostCapture, TakesTheFrameAsItIsNow) {
  std::wstring folder = scratch_folder(L"kz_host_capture");
  // Pictures from an earlier run would let the checks below pass without a capture.
  for (const wchar_t* name : {L"\\blue.bmp", L"\\red.bmp", L"\\none.bmp"}) DeleteFileW((folder + name).c_str());
  ScriptResult run = run_script(L"host_capture.vbs", {folder});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.errors;
  EXPECT_EQ(run.output,
            "no frame: There is no current frame to capture (show and activate a frame first)\n"
            "no folder: True\nno name: Capture needs the file name of the picture\n");
  EXPECT_FALSE(exists(folder + L"\\none.bmp"));
  const struct {
    const wchar_t* file;
    unsigned colour;
  } pictures[] = {{L"\\blue.bmp", 0x0000FF}, {L"\\red.bmp", 0xFF0000}};
  // Both pictures come from one run of the script, so two different colours show that each holds
  // the frame of its own moment and not the last one.
  for (const auto& expected : pictures) {
    Picture picture;
    ASSERT_EQ(kzrun::read_picture(folder + expected.file, &picture), L"") << "no picture " << expected.colour;
    EXPECT_GT(picture.width, 0);
    EXPECT_EQ(picture.at(0, 0), expected.colour);
    // With the first pixel, the opposite corner shows that the colour reaches across the whole
    // picture.
    EXPECT_EQ(picture.at(picture.width - 1, picture.height - 1), expected.colour);
  }
}

// Writes its input pictures anew before each test, then lets a script in a kzrun process of its
// own compare two of them and print the answer.
class SamePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_folder(L"kz_same_picture");
    Picture base = filled(4, 3, 0x336699);
    Picture off = base;
    // Row 2 of a picture 4 wide, column 1, is index 9. Blue goes from 0x99 to 0x9D, so a tolerance
    // of 4 covers the pixel and 3 does not.
    off.pixels[2 * 4 + 1] = 0x33669D;  // (1, 2): blue 4 higher
    ASSERT_EQ(kzrun::write_picture(path(L"base.bmp"), base), L"");
    ASSERT_EQ(kzrun::write_picture(path(L"off.bmp"), off), L"");
    ASSERT_EQ(kzrun::write_picture(path(L"wider.bmp"), filled(5, 3, 0x336699)), L"");
    write_file(path(L"text.bmp"), "not a picture");
    // A picture whose pixels stop after its first row.
    ASSERT_EQ(kzrun::write_picture(path(L"whole.bmp"), filled(40, 30, 0x112233)), L"");
    std::string whole = file_text(path(L"whole.bmp"));
    // 54 bytes are the two BMP headers (14 and 40), and 120 are one row of 40 pixels at 3 bytes,
    // which needs no padding. The headers still announce 30 rows.
    write_file(path(L"cut.bmp"), whole.substr(0, 54 + 120));
    DeleteFileW(path(L"missing.bmp").c_str());
  }
  std::wstring path(const wchar_t* name) const { return folder_ + L"\\" + name; }
  // The script is expected to exit with 0 even when the comparison is refused: the refusal is
  // printed as a line starting with "error: ". The checks here do not stop the test, so the caller
  // still sees the output.
  std::string answer(const wchar_t* first, const wchar_t* second, int tolerance) {
    ScriptResult run = run_script(L"same_picture.vbs", {path(first), path(second), std::to_wstring(tolerance)});
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u) << run.errors;
    return run.output;
  }
  std::wstring folder_;
};

TEST_F(SamePicture, AnswersTrueOrTheCountOfDifferingPixels) {
  // The last row has the highest tolerance there is and still counts 3 pixels, one extra column in
  // each of 3 rows: no tolerance covers a pixel that only one picture has.
  const struct {
    const wchar_t* first;
    const wchar_t* second;
    int tolerance;
    const char* answer;
  } cases[] = {
      {L"base.bmp", L"base.bmp", 0, "Boolean True\n"},
      {L"base.bmp", L"off.bmp", 4, "Boolean True\n"},     // within the tolerance
      {L"base.bmp", L"off.bmp", 3, "Long 1\n"},           // one beyond it
      {L"off.bmp", L"base.bmp", 0, "Long 1\n"},
      {L"base.bmp", L"wider.bmp", 255, "Long 3\n"},  // the column only one has
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.first, c.second, c.tolerance), c.answer)
        << "first " << c.first[0] << c.first[1] << " tolerance " << c.tolerance;
  }
}

// The same picture stored in other depths and row orders.
TEST_F(SamePicture, ReadsEveryDepthOfTheFile) {
  // The shared folder lies beside the project, or one level further up for a work tree.
  std::wstring suite;
  // The first folder that exists is kept, so the nearer one wins when both are there.
  for (const wchar_t* up : {L"../", L"../../"}) {
    std::wstring folder = source_path(std::wstring(up) + L"shared/testdata/bmpsuite/g/");
    if (suite.empty() && exists(folder)) suite = folder;
  }
  if (suite.empty()) GTEST_SKIP() << "../shared/testdata/bmpsuite is absent: other depths are not compared";
  const struct {
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {{L"rgb24.bmp", L"rgb32.bmp"}, {L"pal8.bmp", L"pal8topdown.bmp"}, {L"pal8.bmp", L"pal8rle.bmp"}};
  // A tolerance of 0 asks for the very same colours, whatever the depth, row order or compression
  // they were stored in.
  for (const auto& c : cases) {
    ScriptResult run = run_script(L"same_picture.vbs", {suite + c.first, suite + c.second, L"0"});
    EXPECT_EQ(run.output, "Boolean True\n") << narrow(c.second) << run.errors;
  }
}

TEST_F(SamePicture, RefusesWhatItCannotCompare) {
  // Each answer is the start of the expected output. The rows for a missing file stop after the
  // colon, where the reason follows; the others include the line's end and so fix the whole line.
  const struct {
    const wchar_t* first;
    const wchar_t* second;
    int tolerance;
    std::string answer;
  } cases[] = {
      {L"base.bmp", L"missing.bmp", 0, "error: Cannot read the picture " + narrow(path(L"missing.bmp")) + ": "},
      {L"missing.bmp", L"base.bmp", 0, "error: Cannot read the picture " + narrow(path(L"missing.bmp")) + ": "},
      {L"text.bmp", L"base.bmp", 0, "error: " + narrow(path(L"text.bmp")) + " is not a BMP picture\n"},
      {L"base.bmp", L"cut.bmp", 0, "error: " + narrow(path(L"cut.bmp")) + " is not a BMP picture\n"},
      {L"base.bmp", L"base.bmp", -1, "error: The tolerance is the largest difference of a colour channel: 0 to 255\n"},
      {L"base.bmp", L"base.bmp", 256, "error: The tolerance is the largest difference of a colour channel: 0 to 255\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.first, c.second, c.tolerance).substr(0, c.answer.size()), c.answer);
  }
}

TEST_F(SamePicture, ShowsTheDifferencesBesideTheFirst) {
  // The name comes from the first picture: off.bmp gives off.diff.bmp in the same folder.
  const std::wstring difference = path(L"off.diff.bmp");
  DeleteFileW(difference.c_str());
  // 3 pixels of the column that only the wider picture has, and the one at (1, 2), whose blue
  // differs by 4 and so is beyond the tolerance of 3.
  ASSERT_EQ(answer(L"off.bmp", L"wider.bmp", 3), "Long 4\n");
  Picture picture;
  ASSERT_EQ(kzrun::read_picture(difference, &picture), L"");
  // The difference picture is large enough for both: 5 wide from the second, though the first has
  // only 4.
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 3);
  EXPECT_EQ(picture.at(1, 2), 0xFF0000u) << "a differing pixel is red";
  EXPECT_EQ(picture.at(4, 0), 0xFF00FFu) << "a pixel of one picture only is magenta";
  // Faded means a quarter of the colour and three quarters white, rounded down: 0x33 is 51, and
  // (51 + 3 * 255) / 4 is 204, or 0xCC.
  EXPECT_EQ(picture.at(0, 0), 0xCCD8E5u) << "an equal pixel is the first's, faded";
  // Once they are the same, the old difference picture goes.
  ASSERT_EQ(answer(L"off.bmp", L"off.bmp", 0), "Boolean True\n");
  EXPECT_FALSE(exists(difference));
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// --expect-capture: the last frame against a golden picture, exit 3 when they differ.
class ExpectCapture : public ::testing::Test {
 protected:
  // The script takes colours as 0xBBGGRR while Picture holds 0xRRGGBB, so kRed, &H0000FF, is read
  // back from a picture as 0xFF0000.
  static constexpr const wchar_t* kBlue = L"&HFF0000";
  static constexpr const wchar_t* kRed = L"&H0000FF";
  // Clears whatever earlier runs left, since the tests check which files appear, then makes the
  // golden picture with the same script in blue. A blue run therefore matches it and a red one
  // differs.
  void SetUp() override {
    folder_ = scratch_folder(L"kz_expect_capture");
    for (const wchar_t* name : {L"golden.bmp", L"golden.actual.bmp", L"golden.actual.diff.bmp", L"shot.bmp",
                                L"shot.diff.bmp", L"missing.bmp", L"missing.actual.bmp"}) {
      DeleteFileW(path(name).c_str());
    }
    ScriptResult golden = run_script(L"expect_capture.vbs", {kBlue, L"--capture", path(L"golden.bmp")});
    ASSERT_EQ(golden.exit_code, 0u) << golden.errors;
  }
  std::wstring path(const wchar_t* name) const { return folder_ + L"\\" + name; }
  ScriptResult expect(const std::vector<std::wstring>& arguments) { return run_script(L"expect_capture.vbs", arguments); }
  std::wstring folder_;
};

TEST_F(ExpectCapture, TheSameFramePassesAndLeavesNothing) {
  ScriptResult run = expect({kBlue, L"--expect-capture", path(L"golden.bmp")});
  EXPECT_EQ(run.exit_code, 0u) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(exists(path(L"golden.actual.bmp")));
}

// The names build on each other: golden.bmp gives golden.actual.bmp for the frame, and that gives
// golden.actual.diff.bmp for the differences. The whole error text is compared, so a change to its
// wording or to the frame's size has to be followed here.
TEST_F(ExpectCapture, ADifferentFrameFailsWithTheCountAndThePictures) {
  ScriptResult run = expect({kRed, L"--expect-capture", path(L"golden.bmp")});
  EXPECT_EQ(run.exit_code, 3u);
  EXPECT_EQ(run.errors, "kzrun: the last frame differs from " + narrow(path(L"golden.bmp")) +
                            " in 600 pixels; the differences are in " + narrow(path(L"golden.actual.diff.bmp")) +
                            " and the frame in " + narrow(path(L"golden.actual.bmp")) + "\n");
  Picture actual;
  ASSERT_EQ(kzrun::read_picture(path(L"golden.actual.bmp"), &actual), L"");
  EXPECT_EQ(actual.at(0, 0), 0xFF0000u);
  EXPECT_TRUE(exists(path(L"golden.actual.diff.bmp")));
}

// The frame is stored once, under the name given to --capture, and the difference picture is named
// after that file and not after the golden one.
TEST_F(ExpectCapture, WithCaptureTheFrameGoesThere) {
  ScriptResult run = expect({kRed, L"--capture", path(L"shot.bmp"), L"--expect-capture", path(L"golden.bmp")});
  EXPECT_EQ(run.exit_code, 3u);
  EXPECT_TRUE(exists(path(L"shot.diff.bmp")));
  EXPECT_FALSE(exists(path(L"golden.actual.bmp")));
}

// Having nothing to compare with counts as a difference, with exit code 3, and the frame is still
// written beside the place where the golden picture was expected.
TEST_F(ExpectCapture, AMissingGoldenPictureFailsAndKeepsTheFrame) {
  ScriptResult run = expect({kBlue, L"--expect-capture", path(L"missing.bmp")});
  EXPECT_EQ(run.exit_code, 3u);
  EXPECT_NE(run.errors.find("kzrun: --expect-capture: cannot read the picture " + narrow(path(L"missing.bmp"))),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("the last frame is in " + narrow(path(L"missing.actual.bmp"))), std::string::npos);
  EXPECT_TRUE(exists(path(L"missing.actual.bmp")));
}

// A script error is the news: the run exits 1 as any failed run does.
TEST_F(ExpectCapture, AScriptErrorStaysTheExitCode) {
  // Red differs from the blue golden picture, which alone would give 3; an exit code of 1 shows
  // that the script's error comes first.
  ScriptResult run = expect({kRed, L"fail", L"--expect-capture", path(L"golden.bmp")});
  EXPECT_EQ(run.exit_code, 1u);
}

}  // namespace
}  // namespace kztest
