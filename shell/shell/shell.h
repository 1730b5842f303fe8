#pragma once
// CShell: the event loop, the desktop window class and procedure, the
// frames, the screen and off-screen canvases, focus, capture and the invalid list.
#include <windows.h>
#include <cstdint>
#include <utility>
#include <vector>

#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"
#include "shell/shell/invalid_list.h"
#include "shell/shell/shell_internal.h"
#include "shell/shell/temp_buffer.h"
#include "shell/shell/window_class.h"
#include "shell/frame/frame_internal.h"
#include "shell/system/system_internal.h"
#include "shell/window/window_internal.h"

namespace kz {

class CShell : public IShellInternal,
               public ObjectBase,
               public Dispatch<IShell2>,
               public Dispatch<IEventManager2>,
               public Dispatch<ISystemShell2>,
               public ErrorSupport<IShell2>,
               public ClassInformation<CShell, IShellInternal>,
               public InvalidAreaPainter {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::Shell;
  static constexpr InterfaceEntry<CShell> kInterfaces[] = {
      {IID_IUnknown, as<CShell, IShellInternal>},
      {__uuidof(IShellInternal), as<CShell, IShellInternal>},
      {IID_IDispatch, as<CShell, IShell2>},
      {IID_IShell, as<CShell, IShell2>},
      {IID_IShell2, as<CShell, IShell2>},
      {IID_IEventManager, as<CShell, IEventManager2>},
      {IID_IEventManager2, as<CShell, IEventManager2>},
      {IID_ISystemShell, as<CShell, ISystemShell2>},
      {IID_ISystemShell2, as<CShell, ISystemShell2>},
      {IID_ISupportErrorInfo, as<CShell, ISupportErrorInfo>},
      {IID_IClassInformation, as<CShell, IClassInformation>},
  };
  explicit CShell(Module* module);
  ~CShell() override;

  // Scripts reach an object only through its default IDispatch: each of the shell's
  // three automation faces also answers the members of the other two, whose member ids
  // are marked with the face in their top byte.
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  // This one override serves all three IDispatch bases, and by the time it runs the pointer has
  // been adjusted to CShell, so the body cannot tell which face was called. The mark in the id's
  // top byte has to carry that information.
  STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

  // The result for a turn of a loop that was terminated.
  static constexpr HRESULT kLoopTerminated = 0x00040064;
  // One turn of the event loop (ProcessEvents).
  HRESULT ProcessEvents(LONG timeoutMs, bool runLoop);

  // IShellInternal
  STDMETHODIMP AddMessageFilter(IMessageFilter* filter) override;
  STDMETHODIMP RemoveMessageFilter(IMessageFilter* filter) override;
  STDMETHODIMP PostDeferredCall(DeferredFunction function, void* argument) override;
  STDMETHODIMP PostLoopDeferredCall(DeferredFunction function, void* argument) override;
  STDMETHODIMP RegisterEventSource(IUnknown* source) override;
  STDMETHODIMP UnregisterEventSource(IUnknown* source) override;
  STDMETHODIMP AddInvalidateWindow(IWindowInternal* window, short left, short top, short width, short height) override;
  IWindowInternal* STDMETHODCALLTYPE focus_window() override { return focus_.get(); }
  STDMETHODIMP set_focus_window(IWindowInternal* window) override;
  IWindowInternal* STDMETHODCALLTYPE capture_window() override { return capture_.get(); }
  STDMETHODIMP set_capture_window(IWindowInternal* window) override;
  ICanvas* STDMETHODCALLTYPE offscreen_canvas() override { return offscreen_canvas_.get(); }
  STDMETHODIMP update_frame(IFrameInternal* frame, short left, short top, short width, short height) override;
  IWindowInternal* STDMETHODCALLTYPE caret_window() override { return caret_window_.get(); }
  STDMETHODIMP set_caret_window(IWindowInternal* window) override;

  // IShell2
  STDMETHODIMP CreateFrame(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                           BorderStyleConstants borderStyle, IFrame** frame) override;
  STDMETHODIMP GetScreenCanvas(ICanvas** canvas) override;
  STDMETHODIMP GetFrameCanvas(IFrame* frame, ICanvas** canvas) override;
  STDMETHODIMP GetOffscreenCanvas(ICanvas** canvas) override;
  STDMETHODIMP UpdateFrame(IFrame* frame, short Left, short Top, short Width, short Height) override;
  STDMETHODIMP LoadImage(BSTR name, IImage** image) override;
  STDMETHODIMP LoadOptimizedImage(BSTR name, ICanvas* canvas, IImage** image) override;
  STDMETHODIMP CreateCompatibleImage(short Width, short Height, ICanvas* canvas, IImage** image) override;
  STDMETHODIMP CreateImage(short Width, short Height, short bitDepth, VARIANT_BOOL indexed, LONG redMask,
                           LONG greenMask, LONG blueMask, IImage** image) override;
  STDMETHODIMP get_FontManager(IFontManager** value) override;
  STDMETHODIMP GetTimeMS(LONG* ms) override;
  STDMETHODIMP CreateTimer(ITimer** timer) override;
  STDMETHODIMP get_LogicalPalette(IPalette** value) override;
  STDMETHODIMP putref_LogicalPalette(IPalette* value) override;
  STDMETHODIMP TranslateColor(LONG inColor, LONG* outColor) override;
  STDMETHODIMP get_CaretWindow(IWindow** value) override;
  STDMETHODIMP get_CaretHeight(short* value) override;
  STDMETHODIMP put_CaretHeight(short value) override;
  STDMETHODIMP get_CaretImage(IImage** value) override;
  STDMETHODIMP putref_CaretImage(IImage* value) override;
  STDMETHODIMP get_ScreenWidth(short* value) override;
  STDMETHODIMP get_ScreenHeight(short* value) override;
  STDMETHODIMP get_ScreenDepth(short* value) override;
  STDMETHODIMP get_ScreenRedMask(LONG* value) override;
  STDMETHODIMP get_ScreenGreenMask(LONG* value) override;
  STDMETHODIMP get_ScreenBlueMask(LONG* value) override;
  STDMETHODIMP get_ScreenPalette(IPalette** value) override;
  // The class has no field for the position of an enumeration. It travels in the caller's cookie,
  // so this call must come first and the same cookie must go on to EnumNextDisplayMode.
  STDMETHODIMP EnumFirstDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) override;
  STDMETHODIMP EnumNextDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) override;
  STDMETHODIMP ShowFrame(IFrame* frame) override;
  STDMETHODIMP GetCaretPosition(short* x, short* y) override;
  STDMETHODIMP SetCaretPosition(short x, short y) override;
  STDMETHODIMP get_CaretColor(LONG* value) override;
  STDMETHODIMP put_CaretColor(LONG value) override;
  STDMETHODIMP GetTempCanvas(ICanvas* paintCanvas, ICanvas** tmpCanvas) override;
  STDMETHODIMP UpdateTempCanvas(IWindow* window, ICanvas* paintCanvas, ICanvas* tmpCanvas, short Left, short Top,
                                short Width, short Height) override;
  STDMETHODIMP GetCurrentFrame(IFrame** frame) override;
  STDMETHODIMP DestroyFrame(IFrame* frame) override;
  STDMETHODIMP SetDisplayMode(short Width, short Height, short Depth) override;
  STDMETHODIMP CreateImageFromDevice(LONG deviceBitmap, IImage** image) override;

  // IEventManager2
  STDMETHODIMP Iterate(LONG timeout) override;
  // kLoopTerminated, 0x00040064, has its top bit clear, so SUCCEEDED accepts it. Code that must
  // notice the end of a loop has to compare with the value itself.
  STDMETHODIMP Loop() override;
  STDMETHODIMP Terminate() override;
  STDMETHODIMP Flush() override;
  STDMETHODIMP Terminated(VARIANT_BOOL* hasTerminated) override;
  STDMETHODIMP EnqueKey(LONG keyCode) override;

  // ISystemShell2
  STDMETHODIMP CreateFrameFromWindow(LONG window, IFrame** frame) override;
  // Automation has no handle type, so the HWND travels as a LONG. Window handles have only 32
  // significant bits, so this also fits in a 64-bit process, provided the value is sign-extended
  // when widened.
  STDMETHODIMP DestroyWindow(LONG window) override;
  STDMETHODIMP GetWindowClientBounds(LONG window, short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP GetWindowBounds(LONG window, short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP SetWindowBounds(LONG window, short Left, short Top, short Width, short Height) override;
  STDMETHODIMP GetWindowVisible(LONG window, VARIANT_BOOL* visible) override;
  STDMETHODIMP SetWindowVisible(LONG window, VARIANT_BOOL visible) override;
  STDMETHODIMP DrawCaret(ICanvas* canvas) override;
  STDMETHODIMP get_CaptureWindow(IWindow** value) override;
  STDMETHODIMP putref_CaptureWindow(IWindow* value) override;
  STDMETHODIMP get_FocusWindow(IWindow** value) override;
  STDMETHODIMP putref_FocusWindow(IWindow* value) override;
  STDMETHODIMP MaptoHookWindow(IWindow* window, IUnknown** hookWindow) override;
  STDMETHODIMP MaptoCWindow(IUnknown* hookWindow, IWindow** window) override;
  STDMETHODIMP MapAddWindowPair(IUnknown* hookWindow, IWindow* realWindow) override;
  STDMETHODIMP MapRemoveWindowPair(IUnknown* hookWindow) override;
  STDMETHODIMP AddInvalidate(IWindow* window, short Left, short Top, short Width, short Height) override;
  STDMETHODIMP ClearInvalidList() override;
  STDMETHODIMP FlushInvalidList() override;
  STDMETHODIMP FlushInvalidListWindow(IWindow* window) override;

  // InvalidAreaPainter
  void paint_area(IUnknown* frame, IUnknown* window, short left, short top, short width, short height) override;

 private:
  // What the window procedure keeps per desktop window (GWL_USERDATA).
  struct WindowRecord {
    CShell* shell;
    IFrameInternal* frame;
    // Test it for nonzero; a comparison with 1 would miss the set value, 255.
    uint8_t active;    // 0 or 0xFF
    // Has to be called through CallWindowProc, since Windows may hand out a special handle here
    // instead of a real function address.
    WNDPROC previous;  // the procedure of a window adopted by CreateFrameFromWindow
  };
  struct DeferredCall {
    DeferredFunction function;
    void* argument;
    DeferredCall* next;
  };
  // Loops can nest: a loop started from a handler inside another links to the outer one through
  // previous. The flag and the queue belong to one level, so ending the inner loop need not end
  // the outer.
  struct LoopState {
    LoopState* previous;
    DeferredCall* deferred;
    uint8_t terminated;
  };
  // Timer ids are separate for each window; setting this id again on the same window restarts the
  // timer instead of adding a second.
  static constexpr UINT_PTR kActivationTimer = 0x100;

  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static WindowRecord* record_of(HWND hwnd);
  LRESULT handle_message(WindowRecord& record, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HRESULT start();
  void make_screen_canvases();
  HRESULT adopt_window(HWND hwnd, WNDPROC previous, IFrame** result);
  bool offer_to_filters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void run_deferred(DeferredCall*& list);
  static void append_deferred(DeferredCall*& list, DeferredCall* call);
  void set_active(WindowRecord& record, bool active);
  void settle_activation();
  Ref<ISystemInternal> existing_system() const;
  void start_activation_timer(HWND hwnd);
  void forget_frame(IFrameInternal* frame);
  IFrameInternal* frame_of(IFrame* frame) const;
  std::vector<Ref<IFrameInternal>>::const_iterator find_frame(IFrameInternal* frame) const;

  HRESULT started_ = E_FAIL;
  // A host memory block of held filters: plain pointers, since the host moves the block
  // byte by byte when it grows.
  IMessageFilter** filters_ = nullptr;
  UINT filter_count_ = 0;
  DeferredCall* deferred_ = nullptr;
  LoopState* loop_ = nullptr;
  InvalidList invalid_{*this};
  short last_pen_x_ = 0, last_pen_y_ = 0;
  IFrameInternal* last_pen_frame_ = nullptr;  // compared only, never followed
  // The device context of the WM_PAINT being answered and the area it asked for: the
  // frame's copy of exactly that area goes through it instead of a device context of its own.
  struct SystemPaint {
    HWND hwnd;
    HDC dc;
    RECT area;
  };
  SystemPaint system_paint_ = {};
  std::vector<Ref<IFrameInternal>> frames_;
  std::vector<Ref<IUnknown>> sources_;
  IFrameInternal* current_ = nullptr;  // one of frames_
  int active_frames_ = 0;
  bool application_active_ = false;
  WindowClass class_;
  UniqueBitmap offscreen_bitmap_;
  // The buffer's device context: its canvas owns it, or the shell where no canvas was made.
  HDC offscreen_dc_ = nullptr;
  UniqueMemoryDc offscreen_dc_without_canvas_;
  HGDIOBJ offscreen_saved_ = nullptr;
  Ref<ICanvas> offscreen_canvas_;
  Ref<ICanvas> screen_canvas_;
  WindowDc screen_dc_;
  Ref<IPalette> logical_palette_;
  Ref<IWindowInternal> caret_window_;
  short caret_height_ = 0, caret_x_ = 0, caret_y_ = 0;
  Ref<IImage> caret_image_;
  TempBuffer temp_buffer_;
  LONG caret_color_ = 0;
  Ref<IWindowInternal> capture_;
  Ref<IWindowInternal> focus_;
  std::vector<std::pair<Ref<IUnknown>, Ref<IWindowInternal>>> hook_map_;
};

}  // namespace kz
