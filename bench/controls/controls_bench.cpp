// Text edit speed as ratios in the same run: typing 10,000 characters one WM_CHAR at a
// time into a multi-line box, and full repaints of a 1,000-line text, each against
// ExtTextOutW of the box's visible lines into a memory DC.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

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
    // The handle arrives as a 32-bit long. Window handles have only 32 significant bits, so sign
    // extension through LONG_PTR restores it on 64-bit builds too.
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
    // One round draws all the visible lines, line l at y = 11 * l, so the baseline is the time of
    // a whole box of text and not of one line. Both ratios below divide by it.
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
                              // Every 61st character is a return and the others run through the
                              // alphabet: i = 0 gives a, 25 gives z, 26 gives a again and 60 gives
                              // the return, which makes 163 returns in 10,000 rounds. Posting only
                              // queues the message, so Flush belongs inside the timed round.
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
    // Flushing here keeps work left over from setting the text and scrolling out of the first
    // timed repaint.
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
    // The bitmap is still selected into the context, and GDI does not delete a bitmap in that
    // state, so the context goes first.
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(tahoma);
    edit->putref_window(nullptr);
    shell->DestroyFrame(frame.get());
  }
  CoUninitialize();
  return 0;
}
