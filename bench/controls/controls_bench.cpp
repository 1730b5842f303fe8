// Text edit speed as ratios in the same run: typing 10,000 characters one WM_CHAR at a
// time into a multi-line box, and full repaints of a 1,000-line text, each against
// ExtTextOutW of the box's visible lines into a memory DC; and a key typed in the middle of
// a text of 1,000,000 characters against the same key in one of 10,000 (bench/ratio.h).
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/ratio.h"
#include "tests/test_host.h"

namespace {

// Returns the total time of all rounds, so callers divide by the count they passed. GDI queues
// drawing calls, and GdiFlush before the second reading makes the queued work count towards the
// rounds that issued it.
double seconds(int rounds, const std::function<void(int)>& work) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) work(i);
  GdiFlush();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The BSTR stays the caller's under the COM rules for input parameters, so it is freed here
// whether or not the call succeeded.
HRESULT put_text(ITextEdit* edit, const std::wstring& text) {
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  HRESULT hr = edit->put_text(b);
  SysFreeString(b);
  return hr;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    kztest::ModuleHost host;
    kztest::Ref<IShell> shell;
    kztest::Ref<IEventManager> events;
    kztest::Ref<ITextEdit3> edit;
    if (FAILED(host.status()) || FAILED(host.create(L"CShell", shell.put())) ||
        FAILED(shell->QueryInterface(IID_IEventManager, events.put_void())) ||
        FAILED(host.create(L"CTextEdit", edit.put()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    kztest::Ref<IFrame> frame;
    shell->CreateFrame(40, 40, 320, 240, VARIANT_TRUE, KZ_BORDERSTYLE_NONE, frame.put());
    kztest::Ref<IWindow> root, area;
    frame->get_window(root.put());
    root->CreateChildWindow(0, 0, 300, 220, VARIANT_TRUE, area.put());
    edit->putref_window(area.get());
    edit->put_ScrollBars(KZ_SCROLLBARS_VERTICAL);
    edit->put_UnderlineStyle(KZ_UNDERLINE_STYLE_SOLID);
    area->GrabFocus();
    long hwnd = 0;
    frame->get_SystemWindow(&hwnd);
    HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(hwnd));

    // The baseline: the visible lines of the box drawn by GDI alone.
    long visible = 0;
    edit->get_DisplayableLines(&visible);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 300, 220);
    SelectObject(memory, bitmap);
    HFONT tahoma = CreateFontW(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    SelectObject(memory, tahoma);
    const std::wstring line = L"line of the text edit bench, with words to wrap and draw";
    double baseline = seconds(2000,
                              [&](int) {
                                for (long l = 0; l < visible; ++l) {
                                  ExtTextOutW(memory, 0, static_cast<int>(l * 11), 0, nullptr, line.c_str(),
                                              static_cast<UINT>(line.size()), nullptr);
                                }
                              }) /
                      2000;
    std::printf("%-48s %10.1f us (%ld lines)\n", "ExtTextOutW of the visible lines", baseline * 1e6, visible);

    const int typed = 10000;
    double typing = seconds(typed,
                            [&](int i) {
                              PostMessageW(window, WM_CHAR, i % 61 == 60 ? L'\r' : L'a' + i % 26, 1);
                              events->Flush();
                            }) /
                    typed;
    std::printf("%-48s %10.1f us  %8.2f x the baseline\n", "one typed character (WM_CHAR, 10,000 in all)", typing * 1e6,
                typing / baseline);

    std::wstring thousand;
    for (int i = 0; i < 1000; ++i) thousand += line + L"\n";
    put_text(edit.get(), thousand);
    edit->put_TopLine(500);
    events->Flush();
    const int repaints = 200;
    double repaint = seconds(repaints,
                             [&](int) {
                               area->Invalidate();
                               events->Flush();
                             }) /
                     repaints;
    std::printf("%-48s %10.1f us  %8.2f x the baseline\n", "full repaint of a 1,000-line text", repaint * 1e6,
                repaint / baseline);
    // Two more boxes of lines of 80 characters, 1,000,000 and 10,000 in all. A round puts
    // the caret in the middle, types a letter and takes it back with Backspace.
    auto lines_of = [](long characters) {
      std::wstring text(static_cast<size_t>(characters), L'a');
      for (long i = 79; i < characters; i += 80) text[static_cast<size_t>(i)] = L'\n';
      return text;
    };
    // Each in a frame of its own, so that a round paints only its own box.
    struct Box {
      kztest::Ref<IFrame> frame;
      kztest::Ref<ITextEdit3> edit;
      kztest::Ref<IWindow> window;
      HWND hwnd;
      long middle;
    } boxes[2];
    const long characters[2] = {1000000, 10000};
    for (int i = 0; i < 2; ++i) {
      Box& b = boxes[i];
      shell->CreateFrame(static_cast<short>(380 + 40 * i), 40, 320, 240, VARIANT_TRUE, KZ_BORDERSTYLE_NONE,
                         b.frame.put());
      kztest::Ref<IWindow> top;
      b.frame->get_window(top.put());
      top->CreateChildWindow(0, 0, 300, 220, VARIANT_TRUE, b.window.put());
      host.create(L"CTextEdit", b.edit.put());
      b.edit->putref_window(b.window.get());
      put_text(b.edit.get(), lines_of(characters[i]));
      long system_window = 0;
      b.frame->get_SystemWindow(&system_window);
      b.hwnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(system_window));
      b.middle = characters[i] / 2 + 40;  // inside a line
    }
    auto key_in_the_middle = [&](Box& b) {
      return [&] {
        b.window->GrabFocus();
        b.edit->put_SelStart(b.middle);
        PostMessageW(b.hwnd, WM_CHAR, L'x', 1);
        events->Flush();
        PostMessageW(b.hwnd, WM_CHAR, 8, 1);
        events->Flush();
      };
    };
    kzbench::report_ratio("text edit: a key mid-text, 1,000,000 / 10,000", 200, "long", key_in_the_middle(boxes[0]),
                          "short", key_in_the_middle(boxes[1]));
    for (Box& b : boxes) {
      b.edit->putref_window(nullptr);
      shell->DestroyFrame(b.frame.get());
    }

    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(tahoma);
    edit->putref_window(nullptr);
    shell->DestroyFrame(frame.get());
  }
  CoUninitialize();
  return 0;
}
