/*
 * Copies the client area of a frame's window into a picture and writes that to a file.
 * capture_current_frame asks the shell for the window, after flushing pending events if told to,
 * and hands it to capture_window, which uses neither catalog nor shell. The first step that fails
 * ends the capture, and its reason is the returned text.
 */
#include "host/kzrun/frame_capture.h"

#include <windows.h>

#include "host/kzrun/picture_file.h"
#include "kzcore.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kzrun {

namespace {

// The client area of window as the system shows it.
bool read_pixels(HWND window, Picture* picture) {
  RECT client{};
  // A client rectangle starts at 0,0, so right and bottom are its width and height; a minimized
  // window has neither and gives no picture.
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  kz::WindowDc window_dc(window);
  return picture_from(client.right, client.bottom, [&](HBITMAP bitmap) {
    kz::BitmapDc memory(window_dc.get(), bitmap);
    return memory.ok() && BitBlt(memory.get(), 0, 0, client.right, client.bottom, window_dc.get(), 0, 0, SRCCOPY);
  }, picture);
}

HWND current_frame_window(IShell* shell) {
  kz::Ref<IFrame> frame;
  LONG window = 0;
  // Even a success code other than S_OK, such as S_FALSE, counts as having no frame.
  if (shell->GetCurrentFrame(frame.put()) != S_OK || !frame || FAILED(frame->get_SystemWindow(&window))) return nullptr;
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
}

}  // namespace

std::wstring capture_current_frame(ObjectCatalog& catalog, const std::wstring& path, PendingEvents pending) {
  kz::Ref<IDispatch> object;
  kz::Ref<IShell> shell;
  if (FAILED(catalog.create(L"CShell", object.put())) || FAILED(object->QueryInterface(IID_IShell, shell.put_void()))) {
    return L"there is no shell";
  }
  if (pending == PendingEvents::delivered) {
    kz::Ref<IEventManager> events;
    if (SUCCEEDED(shell->QueryInterface(IID_IEventManager, events.put_void()))) events->Flush();
  }
  // Looked up after the flush, since handlers run there may have switched or closed the frame.
  HWND window = current_frame_window(shell.get());
  if (!window) return L"there is no current frame to capture (show and activate a frame first)";
  return capture_window(window, path);
}

std::wstring capture_window(HWND window, const std::wstring& path) {
  Picture picture;
  if (!read_pixels(window, &picture)) return L"cannot read the frame's pixels";
  return write_picture(path, picture);
}

}  // namespace kzrun
