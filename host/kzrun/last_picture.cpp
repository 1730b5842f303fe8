/*
 * Captures the final frame, then compares it with the golden picture if one was given. The capture
 * comes first because the comparison reads the written file back.
 */
#include "host/kzrun/last_picture.h"

#include <windows.h>

#include "host/kzrun/console_output.h"
#include "host/kzrun/frame_capture.h"
#include "host/kzrun/picture_comparison.h"

namespace kzrun {

LastPicture take_last_picture(ObjectCatalog& catalog, const ScriptCommand& command) {
  const std::wstring& golden = command.expected_picture();
  const bool kept = !command.capture_path().empty();
  // The command must name at least one of the two pictures: without a capture path the file name
  // is built from the golden one.
  const std::wstring actual = kept ? command.capture_path() : with_ending(golden, L".actual.bmp");
  std::wstring why = capture_current_frame(catalog, actual, PendingEvents::delivered);
  if (!why.empty()) {
    write_error_line(std::wstring(L"kzrun: ") + (kept ? L"--capture: " : L"--expect-capture: ") + why);
    return LastPicture::failed;
  }
  if (golden.empty()) return LastPicture::taken;
  long differing = 0;
  // Tolerance 0: the slightest change of a colour channel counts as a difference.
  why = compare_picture_files(actual, golden, 0, &differing);
  if (!why.empty()) {
    write_error_line(L"kzrun: --expect-capture: " + why + L"; the last frame is in " + actual +
                     L" (when it is right, it becomes the golden picture)");
    return LastPicture::differs;
  }
  if (differing == 0) {
    // Only the file made for the comparison is removed; one asked for with --capture stays.
    if (!kept) DeleteFileW(actual.c_str());
    return LastPicture::taken;
  }
  write_error_line(L"kzrun: the last frame differs from " + golden + L" in " + std::to_wstring(differing) +
                   L" pixels; the differences are in " + difference_path_of(actual) + L" and the frame in " + actual);
  return LastPicture::differs;
}

}  // namespace kzrun
