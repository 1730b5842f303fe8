// The event loop's own cost as ratios against bare Win32 doing the same work in the same
// run: a pointer event from a posted message to a window's listener (a plain listener as
// the module's controls are, and an IDispatch sink as a script's is) against the bare
// PostMessage/GetMessage/DispatchMessage round trip to a window procedure that calls a
// listener; a frame repainted through the invalid list, and after a system invalidation,
// against a bare WM_PAINT that blits the same area from a memory bitmap (and the invalid
// list against a bare blit through the window's device context, its floor). Each row runs
// five times, interleaved with its baseline, and reports the median ratio.
#include <windows.h>
#include <ocidl.h>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/ratio.h"
#include "module/com_object.h"
#include "shell/window/window_listener.h"
#include "tests/application_sink.h"
#include "tests/test_host.h"

namespace {

constexpr short kWidth = 320, kHeight = 240;

void report(const char* name, int rounds, const std::function<void()>& shell, const std::function<void()>& bare) {
  kzbench::report_ratio(name, rounds, "shell", shell, "bare", bare);
}

// Counts what reaches it; answers ContainsPoint (the hit test asks) with yes.
class ListenerCounts : public kz::WindowListener {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ListenerCounts, IWindowEvents>;
  long pointer_downs = 0, paintings = 0;
  STDMETHODIMP Painting(IWindow*, ICanvas*) override { return ++paintings, S_OK; }
  STDMETHODIMP PointerDown(IWindow*, short, short, LONG) override { return ++pointer_downs, S_OK; }
  STDMETHODIMP ContainsPoint(IWindow*, short, short, VARIANT_BOOL* contained) override {
    *contained = VARIANT_TRUE;
    return S_OK;
  }
};

using CountingListener = kz::Object<ListenerCounts, kz::Freed::ByScope>;

// A script's sink: only IDispatch, reading the event's arguments as a script engine does.
class ScriptCalls : public kztest::ApplicationSink<ScriptCalls> {
 public:
  long calls = 0, sum = 0;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    ++calls;
    for (UINT i = 0; i < params->cArgs; ++i) {
      VARIANT value;
      VariantInit(&value);
      if (SUCCEEDED(VariantChangeType(&value, &params->rgvarg[i], 0, VT_I4))) sum += value.lVal;
      VariantClear(&value);
    }
    return S_OK;
  }
};

using ScriptSink = kz::Object<ScriptCalls, kz::Freed::ByScope>;

HRESULT advise(IUnknown* container, REFIID events, IUnknown* sink, DWORD* cookie) {
  kz::Ref<IConnectionPointContainer> points;
  HRESULT hr = container->QueryInterface(IID_IConnectionPointContainer, points.put_void());
  if (FAILED(hr)) return hr;
  kz::Ref<IConnectionPoint> point;
  hr = points->FindConnectionPoint(events, point.put());
  return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT unadvise(IUnknown* container, REFIID events, DWORD cookie) {
  kz::Ref<IConnectionPointContainer> points;
  HRESULT hr = container->QueryInterface(IID_IConnectionPointContainer, points.put_void());
  if (FAILED(hr)) return hr;
  kz::Ref<IConnectionPoint> point;
  hr = points->FindConnectionPoint(events, point.put());
  return FAILED(hr) ? hr : point->Unadvise(cookie);
}

// The bare side: a window procedure that hands pointer presses to a listener function and
// answers WM_PAINT by blitting from a memory bitmap of the window's size.
long g_bare_downs = 0;
void bare_listener(short, short) { ++g_bare_downs; }
void (*g_listener)(short, short) = bare_listener;
HDC g_bare_memory = nullptr;

LRESULT CALLBACK bare_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: g_listener(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, g_bare_memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  int status = 0;
  {
    kztest::ModuleHost host;
    kz::Ref<IShell2> shell;
    kz::Ref<IEventManager2> events;
    if (FAILED(host.status()) || FAILED(host.create(L"CShell", shell.put())) ||
        FAILED(shell->QueryInterface(IID_IEventManager2, events.put_void()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    kz::Ref<IFrame> frame;
    if (FAILED(shell->CreateFrame(40, 40, kWidth, kHeight, VARIANT_TRUE, KZ_BORDERSTYLE_NONE, frame.put()))) {
      std::printf("cannot make a frame\n");
      return 1;
    }
    LONG system_window = 0;
    frame->get_SystemWindow(&system_window);
    HWND frame_hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(system_window));
    kz::Ref<IWindow> root;
    frame->get_window(root.put());

    WNDCLASSA bare_class = {};
    bare_class.lpfnWndProc = bare_procedure;
    bare_class.hInstance = GetModuleHandleA(nullptr);
    bare_class.lpszClassName = "kz_bench_bare";
    RegisterClassA(&bare_class);
    HWND bare = CreateWindowExA(0, "kz_bench_bare", nullptr, WS_POPUP | WS_VISIBLE, 40 + kWidth + 20, 40, kWidth,
                                kHeight, nullptr, nullptr, bare_class.hInstance, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bare_bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    g_bare_memory = CreateCompatibleDC(nullptr);
    HGDIOBJ bare_saved = SelectObject(g_bare_memory, bare_bitmap);
    events->Flush();
    drain();

    CountingListener listener;
    ScriptSink script;
    constexpr int kPointerRounds = 2000, kPaintRounds = 300;
    auto bare_pointer = [&] {
      PostMessageA(bare, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      MSG msg;
      GetMessageA(&msg, nullptr, 0, 0);
      DispatchMessageA(&msg);
    };
    auto shell_pointer = [&] {
      PostMessageA(frame_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      events->Iterate(-1);
    };
    DWORD cookie = 0;
    advise(root.get(), DIID__IWindowEvents_dispatch, &listener, &cookie);
    report("pointer down to a plain listener", kPointerRounds, shell_pointer, bare_pointer);
    unadvise(root.get(), DIID__IWindowEvents_dispatch, cookie);
    advise(root.get(), DIID__IWindowEvents_dispatch, &script, &cookie);
    report("pointer down to a script's IDispatch sink", kPointerRounds, shell_pointer, bare_pointer);
    unadvise(root.get(), DIID__IWindowEvents_dispatch, cookie);

    advise(root.get(), DIID__IWindowEvents_dispatch, &listener, &cookie);
    long paintings = listener.paintings;
    report(
        "frame repaint through the invalid list", kPaintRounds, [&] { root->Invalidate(); },
        [&] {
          InvalidateRect(bare, nullptr, FALSE);
          UpdateWindow(bare);
        });
    // The same area through a device context of the window, without the system's part.
    report(
        "invalid list / bare GetDC blit", kPaintRounds, [&] { root->Invalidate(); },
        [&] {
          HDC dc = GetDC(bare);
          BitBlt(dc, 0, 0, kWidth, kHeight, g_bare_memory, 0, 0, SRCCOPY);
          ReleaseDC(bare, dc);
        });
    report(
        "frame repaint after a system invalidation", kPaintRounds,
        [&] {
          InvalidateRect(frame_hwnd, nullptr, FALSE);
          UpdateWindow(frame_hwnd);
        },
        [&] {
          InvalidateRect(bare, nullptr, FALSE);
          UpdateWindow(bare);
        });
    unadvise(root.get(), DIID__IWindowEvents_dispatch, cookie);

    // Every round must have done its work, or the figures above measure something else.
    long pointer_expected = 5L * kPointerRounds, paint_expected = 3L * 5 * kPaintRounds;
    if (listener.pointer_downs != pointer_expected || script.calls < pointer_expected ||
        listener.paintings - paintings != paint_expected || g_bare_downs != 2 * pointer_expected) {
      std::printf("lost work: %ld of %ld listener presses, %ld script calls, %ld of %ld paintings, %ld bare presses\n",
                  listener.pointer_downs, pointer_expected, script.calls, listener.paintings - paintings,
                  paint_expected, g_bare_downs);
      status = 1;
    }

    shell->DestroyFrame(frame.get());
    frame.reset();
    root.reset();
    events->Flush();
    DestroyWindow(bare);
    SelectObject(g_bare_memory, bare_saved);
    DeleteDC(g_bare_memory);
    DeleteObject(bare_bitmap);
  }
  CoUninitialize();
  return status;
}
