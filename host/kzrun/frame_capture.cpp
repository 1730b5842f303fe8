/*
 * Captures the current frame in stages: capture_current_frame finds the shell and the frame's
 * window through the catalog, read_pixels copies the client area into a byte vector, and write_bmp
 * puts two headers before those bytes and writes them out. The pixels already have the row order
 * and padding of a BMP file, so nothing is converted between the two helpers. A stage that fails
 * ends the capture with one console line.
 */
#include "host/kzrun/frame_capture.h"

#include <windows.h>
#include <vector>

#include "host/kzrun/console_output.h"
#include "kzcore.h"
#include "module/ref.h"

namespace kzrun {

namespace {

// The client area of window as bottom-up 24-bit rows, each padded to 4 bytes.
bool read_pixels(HWND window, int* width, int* height, std::vector<BYTE>* pixels) {
  RECT client{};
  // Left and top of a client rectangle are 0, so right and bottom are its size; an empty area, as
  // of a minimized window, is refused.
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  *width = client.right;
  *height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = *width;
  // A positive height asks for bottom-up rows, the order that write_bmp's header also declares.
  info.bmiHeader.biHeight = *height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC window_dc = GetDC(window);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(window_dc);
  bool copied = false;
  if (bitmap && memory) {
    HGDIOBJ saved = SelectObject(memory, bitmap);
    copied = BitBlt(memory, 0, 0, *width, *height, window_dc, 0, 0, SRCCOPY) != 0;
    // GDI may batch the copy, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    // Rounds a row up to a multiple of 4 bytes: a width of 5 gives 15 bytes, stored as 16.
    size_t stride = ((static_cast<size_t>(*width) * 3 + 3) / 4) * 4;
    const BYTE* start = static_cast<const BYTE*>(bits);
    pixels->assign(start, start + stride * static_cast<size_t>(*height));
    // The bitmap must leave the device context before it is deleted below. Its memory goes with
    // it, which is why the pixels were copied out first.
    SelectObject(memory, saved);
  }
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
  ReleaseDC(window, window_dc);
  return copied;
}

bool write_bmp(const std::wstring& path, int width, int height, const std::vector<BYTE>& pixels) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixels.size());
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A write can succeed with fewer bytes than asked for, so each count is checked too.
  bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) && written == sizeof file &&
            WriteFile(out, &header, sizeof header, &written, nullptr) && written == sizeof header &&
            WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr) &&
            written == pixels.size();
  CloseHandle(out);
  return ok;
}

}  // namespace

bool capture_current_frame(ObjectCatalog& catalog, const std::wstring& path) {
  kz::Ref<IDispatch> object;
  kz::Ref<IShell> shell;
  kz::Ref<IEventManager> events;
  if (FAILED(catalog.create(L"CShell", object.put())) || FAILED(object->QueryInterface(IID_IShell, shell.put_void()))) {
    write_error_line(L"kzrun: --capture: no shell");
    return false;
  }
  if (SUCCEEDED(object->QueryInterface(IID_IEventManager, events.put_void()))) events->Flush();
  kz::Ref<IFrame> frame;
  LONG window = 0;
  if (shell->GetCurrentFrame(frame.put()) != S_OK || !frame || FAILED(frame->get_SystemWindow(&window))) {
    write_error_line(L"kzrun: --capture: the script left no current frame");
    return false;
  }
  int width = 0, height = 0;
  std::vector<BYTE> pixels;
  if (!read_pixels(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), &width, &height, &pixels)) {
    write_error_line(L"kzrun: --capture: cannot read the frame's pixels");
    return false;
  }
  if (!write_bmp(path, width, height, pixels)) {
    write_error_line(L"kzrun: --capture: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace kzrun
