#pragma once
// CWindow: a light-weight window of a frame's tree. It holds its first
// child and its next sibling (its parent is a plain link), fires the window
// events over the snapshot rule, runs the hit test and routes pointer and keys.
// The shell and frames call it through its internal interface (window_internal.h).
#include <windows.h>
#include <cstdint>

#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "shell/window/window_internal.h"
#include "shell/window/owned_scroll_bar_internal.h"

namespace kz {

struct IShellInternal;

class CWindow : public IWindowInternal,
                public ObjectBase,
                public Dispatch<IWindow>,
                public ErrorSupport<IWindow>,
                public ISystemEventHandler2,
                public ConnectionPoints,
                public ClassInformation<CWindow, IWindowInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // The interfaces of a window, for CWindow and the classes made from it.
  template <class Self>
  static constexpr InterfaceEntry<Self> kWindowInterfaces[] = {
      {IID_IUnknown, as<Self, IWindowInternal>},
      {__uuidof(IWindowInternal), as<Self, IWindowInternal>},
      {IID_IDispatch, as<Self, IWindow>},
      {IID_IWindow, as<Self, IWindow>},
      {IID_ISystemEventHandler, as<Self, ISystemEventHandler2>},
      {IID_ISystemEventHandler2, as<Self, ISystemEventHandler2>},
      {IID_ISupportErrorInfo, as<Self, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<Self, IConnectionPointContainer>},
      {IID_IClassInformation, as<Self, IClassInformation>},
  };
  static constexpr auto& kInterfaces = kWindowInterfaces<CWindow>;
  explicit CWindow(Module* module);
  ~CWindow() override;

  enum StateFlag : uint32_t { kEnabled = 1, kVisible = 2 };

  // IWindowInternal
  IWindow* STDMETHODCALLTYPE automation() override { return static_cast<IWindow*>(this); }
  ISystemEventHandler2* STDMETHODCALLTYPE event_handler() override { return this; }
  IFrameInternal* STDMETHODCALLTYPE owning_frame() override { return frame_; }
  void STDMETHODCALLTYPE set_up_in_frame(IFrameInternal* frame, short originX, short originY) override;
  void STDMETHODCALLTYPE init_bounds(short left, short top, short width, short height) override;
  void STDMETHODCALLTYPE init_visible(bool visible) override;
  void STDMETHODCALLTYPE set_hook(IWindowEvents* hook) override;
  ConnectionPoint* STDMETHODCALLTYPE events_point() override { return &point_; }
  void STDMETHODCALLTYPE destroy_children() override;
  void STDMETHODCALLTYPE paint_tree(short left, short top, short width, short height, ICanvas* canvas) override;

  bool is_enabled() const { return flags_ & kEnabled; }
  bool is_visible() const { return flags_ & kVisible; }
  bool takes_input() const { return (flags_ & (kEnabled | kVisible)) == (kEnabled | kVisible); }
  // The window's position in its frame's client area.
  short frame_x() const { return static_cast<short>(origin_x_ + left_); }
  short frame_y() const { return static_cast<short>(origin_y_ + top_); }
  bool has_listeners() { return !point_.sinks().empty() || hook_; }

  // Fires one window event to the sinks, or to the hook handler when none is connected.
  template <class... Params, class... Args>
  void fire(const WCHAR* name, HRESULT (STDMETHODCALLTYPE IWindowEvents::*method)(Params...), Args... args) {
    Ref<IWindow> keep = Ref<IWindow>::share(automation());  // a listener may drop the last outside reference
    if (!point_.sinks().empty()) {
      point_.sinks().fire<IWindowEvents>(name, method, args...);
    } else if (hook_) {
      Ref<IWindowEvents> hook = hook_;
      (hook.get()->*method)(static_cast<Params>(args)...);
    }
  }

  // IWindow
  STDMETHODIMP CreateChildWindow(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                                 IWindow** newChild) override;
  STDMETHODIMP AddChildWindow(IWindow* child) override;
  STDMETHODIMP RemoveChildWindow(IWindow* child) override;
  STDMETHODIMP get_visible(VARIANT_BOOL* value) override;
  STDMETHODIMP put_visible(VARIANT_BOOL value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_Left(short* value) override;
  STDMETHODIMP put_Left(short value) override;
  STDMETHODIMP get_Top(short* value) override;
  STDMETHODIMP put_Top(short value) override;
  STDMETHODIMP get_Width(short* value) override;
  STDMETHODIMP put_Width(short value) override;
  STDMETHODIMP get_Height(short* value) override;
  STDMETHODIMP put_Height(short value) override;
  STDMETHODIMP get_Depth(short* value) override;
  STDMETHODIMP put_Depth(short value) override;
  STDMETHODIMP get_frame(IFrame** value) override;
  STDMETHODIMP get_parent(IWindow** value) override;
  STDMETHODIMP get_Children(IWindow** value) override;
  STDMETHODIMP get_Sibling(IWindow** value) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP Paint(short Left, short Top, short Width, short Height, short XOffset, short YOffset,
                     ICanvas* canvas) override;
  STDMETHODIMP PaintDirect(short Left, short Top, short Width, short Height, ICanvas* canvas) override;
  STDMETHODIMP SetBounds(short Left, short Top, short Width, short Height) override;
  STDMETHODIMP GetBounds(short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP SetVirtualOffset(LONG Left, LONG Top) override;
  STDMETHODIMP GetVirtualOffset(LONG* Left, LONG* Top) override;
  STDMETHODIMP CapturePointer() override;
  STDMETHODIMP ReleasePointer() override;
  STDMETHODIMP GrabFocus() override;
  STDMETHODIMP GrabCaret() override;
  STDMETHODIMP ReleaseCaret() override;
  STDMETHODIMP CanDrawDirect(VARIANT_BOOL* canDraw) override;
  STDMETHODIMP CanScrollDirect(VARIANT_BOOL* canScroll) override;
  STDMETHODIMP get_HorizontalScrollEnabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_HorizontalScrollEnabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_VerticalScrollEnabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_VerticalScrollEnabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_HorizontalScrollBar(IScrollBar** value) override;
  STDMETHODIMP get_VerticalScrollBar(IScrollBar** value) override;
  STDMETHODIMP RefreshArea(short Left, short Top, short Width, short Height) override;
  STDMETHODIMP get_InternalWidth(short* value) override;
  STDMETHODIMP get_InternalHeight(short* value) override;
  STDMETHODIMP DestroyChildWindow(IWindow* child) override;
  STDMETHODIMP get_SuppressPaint(VARIANT_BOOL* value) override;
  STDMETHODIMP put_SuppressPaint(VARIANT_BOOL value) override;
  STDMETHODIMP Invalidate() override;
  STDMETHODIMP InvalidateArea(short Left, short Top, short Width, short Height) override;

  // ISystemEventHandler2
  STDMETHODIMP HandlePointerDown(short x, short y) override;
  STDMETHODIMP HandlePointerUp(short x, short y) override;
  STDMETHODIMP HandlePointerMove(short x, short y) override;
  STDMETHODIMP HandleKeyDown(LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP HandleKeyUp(LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP HandleKeyPress(LONG* keyCode, LONG state) override;
  STDMETHODIMP FireCanLoseFocus(VARIANT_BOOL* okayToLoseFocus) override;
  STDMETHODIMP FireFocusChanged(VARIANT_BOOL gotFocus) override;
  STDMETHODIMP FindPointWindow(short x, short y, IWindow** window, short* xOut, short* yOut) override;
  STDMETHODIMP InternalPointerDown(short x, short y) override;
  STDMETHODIMP InternalPointerUp(short x, short y) override;
  STDMETHODIMP InternalPointerMove(short x, short y) override;

 protected:
  // The top-most, deepest visible window of the list starting at first that contains
  // (x, y), given in the coordinates in which the list's origin is (originX, originY).
  static CWindow* find_window_at(CWindow* first, short x, short y, short originX, short originY, short* localX,
                                 short* localY);
  static CWindow* hit(CWindow* w, short x, short y, short originX, short originY, short* localX, short* localY);
  enum class Pointer { Down, Up, Move };
  enum class Key { Down, Up, Press };
  HRESULT handle_pointer(Pointer kind, short x, short y);
  HRESULT deliver_pointer(Pointer kind, short x, short y);
  HRESULT handle_key(Key kind, LONG* code, LONG state);
  // Fires the key event of kind to this window's listeners.
  void fire_key(Key kind, LONG* code, LONG state);
  HRESULT change_bounds(short left, short top, short width, short height);
  IShellInternal* shell() const;  // no reference added; null when no shell exists
  void unlink_child(CWindow* child);
  void append_child(CWindow* child);
  // Whether window (of the shell's focus, caret or capture) is this window or one below it.
  bool holds(IWindowInternal* window) const;
  // Drops the focus, caret and capture that this tree holds; answers the window that had the focus.
  Ref<CWindow> forget_in_shell();
  // Where the window shows in its frame (on: it is visible and in a frame).
  struct ShownArea {
    bool on;
    short left, top, width, height;
  };
  ShownArea shown_area() const { return {is_visible() && frame_ != nullptr, frame_x(), frame_y(), width_, height_}; }
  // After a window moved, shrank, hid or left the tree: repaints the part of parent that
  // area covered, now that the window is no longer drawn there.
  static void repaint_uncovered(CWindow* parent, const ShownArea& area);
  // The window's own scroll bars (window_scroll_bars.cpp): each is a bar drawn on a child
  // window kept at the right or bottom edge whatever the virtual offset.
  enum Axis { kVerticalAxis = 0, kHorizontalAxis = 1 };
  HRESULT enable_scroll_bar(Axis axis, bool on);
  HRESULT scroll_bar_of(Axis axis, IScrollBar** value);
  short scroll_bar_thickness(Axis axis);
  void place_scroll_bars();
  void drop_scroll_bars();

 private:
  uint32_t flags_ = kEnabled;
  short left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  short origin_x_ = 0, origin_y_ = 0;
  short virtual_x_ = 0, virtual_y_ = 0;
  short depth_ = 0;
  CWindow* parent_ = nullptr;  // not held: the parent holds its children, and a held
                               // parent would keep every tree alive in a cycle
  // The parent's reference to each child sits in the link before it.
  Ref<CWindow> first_child_;
  Ref<CWindow> next_;
  IFrameInternal* frame_ = nullptr;  // the frame holds the tree, not the other way round
  uint8_t captured_ = 0;
  bool pointer_inside_ = false;  // for the captured-pointer border crossings
  bool painting_ = false;        // its Painting listeners are running
  uint8_t suppress_paint_ = 0;
  uint8_t horizontal_scroll_ = 0, vertical_scroll_ = 0;
  Ref<IOwnedScrollBarInternal> scroll_bars_[2];  // the bars, by Axis
  Ref<IWindow> scroll_bar_windows_[2];  // the child windows they draw on
  ConnectionPoint point_;
  Ref<IWindowEvents> hook_;
};

}  // namespace kz
