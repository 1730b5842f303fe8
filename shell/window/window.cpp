#include "shell/window/window.h"

#include "module/automation.h"
#include "shell/frame/frame.h"
#include "shell/shell/shell_internal.h"
#include "shell/window/canvas_state.h"

// Every event keeps its window alive while listeners run (see fire); GCC then warns about
// the use of a window after a Release that it cannot see is never the last one.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace kz {

namespace {

constexpr VARIANT_BOOL kTrue = VARIANT_TRUE;
constexpr VARIANT_BOOL kFalse = VARIANT_FALSE;

template <class T>
HRESULT give(T* object, T** result) {
  if (!result) return E_POINTER;
  *result = object;
  if (object) object->AddRef();
  return S_OK;
}

}  // namespace

CWindow::CWindow(Module* module)
    : ObjectBase(module), point_(this, IID_IWindowEvents, DIID__IWindowEvents_dispatch) {
  publish({&point_});
}

CWindow::~CWindow() {
  while (first_child_) {
    CWindow* child = first_child_;
    first_child_ = child->next_;
    child->next_ = nullptr;
    child->parent_ = nullptr;
    child->Release();
  }
  if (hook_) hook_->Release();
}

HRESULT CWindow::make(Module* module, CWindow** result) {
  *result = nullptr;
  auto* window = new (std::nothrow) Object<CWindow>(module);
  if (!window) return E_OUTOFMEMORY;
  window->AddRef();
  *result = window;
  return S_OK;
}

IShellInternal* CWindow::shell() const {
  if (frame_) return frame_->shell();
  IUnknown* shell = module()->slot(ModuleSlot::Shell);
  return shell ? static_cast<IShellInternal*>(shell) : nullptr;
}

void CWindow::set_up_in_frame(CFrame* frame, short originX, short originY) {
  frame_ = frame;
  origin_x_ = originX;
  origin_y_ = originY;
  for (CWindow* child = first_child_; child; child = child->next_) {
    child->set_up_in_frame(frame, static_cast<short>(originX + left_), static_cast<short>(originY + top_));
  }
}

void CWindow::init_bounds(short left, short top, short width, short height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  set_up_in_frame(frame_, origin_x_, origin_y_);
}

void CWindow::init_visible(bool visible) {
  if (visible) flags_ |= kVisible;
  else flags_ &= ~kVisible;
}

void CWindow::set_hook(IWindowEvents* hook) {
  if (hook) hook->AddRef();
  if (hook_) hook_->Release();
  hook_ = hook;
}

// ---- Tree -------------------------------------------------------------------------------

void CWindow::append_child(CWindow* child) {
  child->AddRef();
  child->parent_ = this;
  child->next_ = nullptr;
  CWindow** link = &first_child_;
  while (*link) link = &(*link)->next_;
  *link = child;
  child->set_up_in_frame(frame_, frame_x(), frame_y());
}

void CWindow::unlink_child(CWindow* child) {
  for (CWindow** link = &first_child_; *link; link = &(*link)->next_) {
    if (*link != child) continue;
    *link = child->next_;
    child->next_ = nullptr;
    child->parent_ = nullptr;
    child->forget_in_shell();
    child->set_up_in_frame(nullptr, 0, 0);
    child->Release();
    return;
  }
}

void CWindow::forget_in_shell() {
  IShellInternal* s = shell();
  if (!s) return;
  for (CWindow* w = s->focus_window(); w; w = w->parent_) {
    if (w == this) {
      s->set_focus_window(nullptr);
      break;
    }
  }
  for (CWindow* w = s->caret_window(); w; w = w->parent_) {
    if (w == this) {
      s->set_caret_window(nullptr);
      break;
    }
  }
  for (CWindow* w = s->capture_window(); w; w = w->parent_) {
    if (w == this) {
      s->set_capture_window(nullptr);
      break;
    }
  }
}

STDMETHODIMP CWindow::CreateChildWindow(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                                        IWindow** newChild) {
  if (!newChild) return E_POINTER;
  *newChild = nullptr;
  CWindow* child = nullptr;
  HRESULT hr = make(module(), &child);
  if (FAILED(hr)) return hr;
  child->init_bounds(Left, Top, Width, Height);
  child->init_visible(visible != 0);
  append_child(child);
  child->Invalidate();
  *newChild = child->automation();  // the reference of make
  return S_OK;
}

STDMETHODIMP CWindow::AddChildWindow(IWindow* child) {
  CWindow* c = internal_of<CWindow>(child);
  if (!c) return E_INVALIDARG;
  for (CWindow* w = this; w; w = w->parent_) {
    if (w == c) return E_INVALIDARG;  // a window cannot hold its own ancestor
  }
  c->AddRef();
  if (c->parent_) c->parent_->unlink_child(c);
  append_child(c);
  c->Invalidate();
  c->Release();
  return S_OK;
}

STDMETHODIMP CWindow::RemoveChildWindow(IWindow* child) {
  CWindow* c = internal_of<CWindow>(child);
  if (!c || c->parent_ != this) return E_INVALIDARG;
  c->Invalidate();
  unlink_child(c);
  return S_OK;
}

STDMETHODIMP CWindow::DestroyChildWindow(IWindow* child) {
  CWindow* c = internal_of<CWindow>(child);
  if (!c || c->parent_ != this) return E_INVALIDARG;
  c->AddRef();
  c->Invalidate();
  unlink_child(c);
  // Destroys the children of the child too: each level lets go of its own.
  while (CWindow* grandchild = c->first_child_) c->DestroyChildWindow(grandchild->automation());
  c->Release();
  return S_OK;
}

STDMETHODIMP CWindow::get_frame(IFrame** value) {
  return give<IFrame>(frame_ ? frame_->automation() : nullptr, value);
}
STDMETHODIMP CWindow::get_parent(IWindow** value) {
  return give<IWindow>(parent_ ? parent_->automation() : nullptr, value);
}
STDMETHODIMP CWindow::get_Children(IWindow** value) {
  return give<IWindow>(first_child_ ? first_child_->automation() : nullptr, value);
}
STDMETHODIMP CWindow::get_Sibling(IWindow** value) {
  return give<IWindow>(next_ ? next_->automation() : nullptr, value);
}

// ---- Properties -------------------------------------------------------------------------

STDMETHODIMP CWindow::get_visible(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = is_visible() ? kTrue : kFalse;
  return S_OK;
}

STDMETHODIMP CWindow::put_visible(VARIANT_BOOL value) {
  bool visible = value != 0;
  if (visible == is_visible()) return S_OK;
  if (!visible) {
    Invalidate();  // the area it leaves
    forget_in_shell();
  }
  init_visible(visible);
  if (visible) Invalidate();
  fire(L"VisibilityChanged", &IWindowEvents::VisibilityChanged, automation(), visible ? kTrue : kFalse);
  return S_OK;
}

STDMETHODIMP CWindow::get_Enabled(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = is_enabled() ? kTrue : kFalse;
  return S_OK;
}

STDMETHODIMP CWindow::put_Enabled(VARIANT_BOOL value) {
  bool enabled = value != 0;
  if (enabled == is_enabled()) return S_OK;
  if (enabled) flags_ |= kEnabled;
  else flags_ &= ~kEnabled;
  fire(L"EnabledStateChanged", &IWindowEvents::EnabledStateChanged, automation(), enabled ? kTrue : kFalse);
  return S_OK;
}

STDMETHODIMP CWindow::get_Left(short* value) { return value ? (*value = left_, S_OK) : E_POINTER; }
STDMETHODIMP CWindow::get_Top(short* value) { return value ? (*value = top_, S_OK) : E_POINTER; }
STDMETHODIMP CWindow::get_Width(short* value) { return value ? (*value = width_, S_OK) : E_POINTER; }
STDMETHODIMP CWindow::get_Height(short* value) { return value ? (*value = height_, S_OK) : E_POINTER; }
STDMETHODIMP CWindow::put_Left(short value) { return change_bounds(value, top_, width_, height_); }
STDMETHODIMP CWindow::put_Top(short value) { return change_bounds(left_, value, width_, height_); }
STDMETHODIMP CWindow::put_Width(short value) { return change_bounds(left_, top_, value, height_); }
STDMETHODIMP CWindow::put_Height(short value) { return change_bounds(left_, top_, width_, value); }
STDMETHODIMP CWindow::SetBounds(short Left, short Top, short Width, short Height) {
  return change_bounds(Left, Top, Width, Height);
}

STDMETHODIMP CWindow::GetBounds(short* Left, short* Top, short* Width, short* Height) {
  if (!Left || !Top || !Width || !Height) return E_POINTER;
  *Left = left_;
  *Top = top_;
  *Width = width_;
  *Height = height_;
  return S_OK;
}

// Listeners may adjust the new bounds; the old and the new area are repainted.
HRESULT CWindow::change_bounds(short left, short top, short width, short height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return S_OK;
  fire(L"BoundsChanging", &IWindowEvents::BoundsChanging, automation(), &left, &top, &width, &height);
  Invalidate();
  init_bounds(left, top, width, height);
  Invalidate();
  return S_OK;
}

STDMETHODIMP CWindow::get_Depth(short* value) { return value ? (*value = depth_, S_OK) : E_POINTER; }

// The depth is a place in the parent's child list: first is drawn first (bottom).
STDMETHODIMP CWindow::put_Depth(short value) {
  depth_ = value;
  CWindow* parent = parent_;
  if (!parent) return S_OK;
  AddRef();
  for (CWindow** link = &parent->first_child_; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  next_ = nullptr;
  CWindow** link = &parent->first_child_;
  if (value == 32767) {
    while (*link) link = &(*link)->next_;
  } else if (value != 0 && value != -32768) {
    for (int n = 0; n < value && *link; ++n) link = &(*link)->next_;
  }
  next_ = *link;
  *link = this;
  Release();  // the parent's reference moved with the window
  Invalidate();
  return S_OK;
}

STDMETHODIMP CWindow::SetVirtualOffset(LONG Left, LONG Top) {
  virtual_x_ = static_cast<short>(Left);
  virtual_y_ = static_cast<short>(Top);
  return S_OK;
}

STDMETHODIMP CWindow::GetVirtualOffset(LONG* Left, LONG* Top) {
  if (!Left || !Top) return E_POINTER;
  *Left = virtual_x_;
  *Top = virtual_y_;
  return S_OK;
}

STDMETHODIMP CWindow::get_SuppressPaint(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(suppress_paint_), S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::put_SuppressPaint(VARIANT_BOOL value) {
  suppress_paint_ = to_flag(value);
  return S_OK;
}

// Scroll bars arrive with the scroll-bar class; the flags are kept already.
STDMETHODIMP CWindow::get_HorizontalScrollEnabled(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(horizontal_scroll_), S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::put_HorizontalScrollEnabled(VARIANT_BOOL value) {
  if (value) return E_NOTIMPL;  // no scroll-bar class yet
  horizontal_scroll_ = 0;
  return S_OK;
}
STDMETHODIMP CWindow::get_VerticalScrollEnabled(VARIANT_BOOL* value) {
  return value ? (*value = to_bool(vertical_scroll_), S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::put_VerticalScrollEnabled(VARIANT_BOOL value) {
  if (value) return E_NOTIMPL;  // no scroll-bar class yet
  vertical_scroll_ = 0;
  return S_OK;
}
STDMETHODIMP CWindow::get_HorizontalScrollBar(IDispatch** value) {
  if (value) *value = nullptr;
  return E_NOTIMPL;
}
STDMETHODIMP CWindow::get_VerticalScrollBar(IDispatch** value) {
  if (value) *value = nullptr;
  return E_NOTIMPL;
}
STDMETHODIMP CWindow::get_InternalWidth(short* value) { return value ? (*value = width_, S_OK) : E_POINTER; }
STDMETHODIMP CWindow::get_InternalHeight(short* value) { return value ? (*value = height_, S_OK) : E_POINTER; }

// ---- Painting and invalidation ------------------------------------------------------------

void CWindow::paint_tree(short left, short top, short width, short height, ICanvas* canvas) {
  // Nothing outside the requested rectangle is drawn: a hidden window, or one that does not
  // meet the rectangle, skips its whole subtree (children lie inside their parent).
  if (!is_visible() || suppress_paint_) return;
  int x = frame_x(), y = frame_y();
  int clip_left = left > x ? left : x;
  int clip_top = top > y ? top : y;
  int clip_right = (left + width) < (x + width_) ? (left + width) : (x + width_);
  int clip_bottom = (top + height) < (y + height_) ? (top + height) : (y + height_);
  if (clip_right <= clip_left || clip_bottom <= clip_top) return;
  AddRef();
  {
    CanvasState state(canvas);
    state.move(static_cast<short>(x + virtual_x_), static_cast<short>(y + virtual_y_), static_cast<short>(clip_left),
               static_cast<short>(clip_top), static_cast<short>(clip_right - clip_left),
               static_cast<short>(clip_bottom - clip_top));
    fire(L"Painting", &IWindowEvents::Painting, automation(), canvas);
  }
  for (CWindow* child = first_child_; child; child = child->next_) {
    child->paint_tree(static_cast<short>(clip_left), static_cast<short>(clip_top),
                      static_cast<short>(clip_right - clip_left), static_cast<short>(clip_bottom - clip_top), canvas);
  }
  Release();
}

STDMETHODIMP CWindow::Paint(short Left, short Top, short Width, short Height, short XOffset, short YOffset,
                            ICanvas* canvas) {
  // The rectangle is given relative to (XOffset, YOffset) in the canvas's device area.
  paint_tree(static_cast<short>(Left + XOffset), static_cast<short>(Top + YOffset), Width, Height, canvas);
  return S_OK;
}

STDMETHODIMP CWindow::PaintDirect(short Left, short Top, short Width, short Height, ICanvas* canvas) {
  // Direct painting draws straight into the given canvas at the window's frame position.
  paint_tree(static_cast<short>(frame_x() + Left), static_cast<short>(frame_y() + Top), Width, Height, canvas);
  return S_OK;
}

STDMETHODIMP CWindow::CanDrawDirect(VARIANT_BOOL* canDraw) {
  // Every window paints through the off-screen buffer on the desktop.
  return canDraw ? (*canDraw = kFalse, S_OK) : E_POINTER;
}
STDMETHODIMP CWindow::CanScrollDirect(VARIANT_BOOL* canScroll) {
  return canScroll ? (*canScroll = kFalse, S_OK) : E_POINTER;
}

STDMETHODIMP CWindow::Invalidate() {
  // A hidden window, or one outside any frame, has nothing on the screen to repaint.
  if (!is_visible() || !frame_) return S_OK;
  IShellInternal* s = shell();
  return s ? s->AddInvalidateWindow(this, frame_x(), frame_y(), width_, height_) : S_OK;
}

STDMETHODIMP CWindow::InvalidateArea(short Left, short Top, short Width, short Height) {
  if (!is_visible() || !frame_) return S_OK;
  int vx = virtual_x_, vy = virtual_y_;
  int left = Left, top = Top, width = Width, height = Height;
  if (left < -vx) {
    width = vx + left + width;
    left = -vx;
  }
  if (top < -vy) {
    height = vy + top + height;
    top = -vy;
  }
  if (vx + left + width > width_) width = width_ - vx - left;
  if (vy + top + height > height_) height = height_ - vy - top;
  IShellInternal* s = shell();
  if (!s) return S_OK;
  return s->AddInvalidateWindow(this, static_cast<short>(left_ + origin_x_ + vx + left),
                                static_cast<short>(top_ + origin_y_ + vy + top), static_cast<short>(width),
                                static_cast<short>(height));
}

STDMETHODIMP CWindow::Refresh() { return Invalidate(); }
STDMETHODIMP CWindow::RefreshArea(short Left, short Top, short Width, short Height) {
  return InvalidateArea(Left, Top, Width, Height);
}

// ---- Focus, caret, capture --------------------------------------------------------------

STDMETHODIMP CWindow::GrabFocus() {
  IShellInternal* s = shell();
  if (!s || !takes_input() || s->focus_window() == this) return S_OK;
  CWindow* previous = s->focus_window();
  if (previous) {
    previous->AddRef();
    VARIANT_BOOL okay = kTrue;
    previous->FireCanLoseFocus(&okay);
    if (!okay) {
      previous->Release();
      return S_FALSE;
    }
  }
  s->set_focus_window(this);
  if (previous) {
    previous->FireFocusChanged(kFalse);
    previous->Release();
  }
  FireFocusChanged(kTrue);
  return S_OK;
}

STDMETHODIMP CWindow::FireCanLoseFocus(VARIANT_BOOL* okayToLoseFocus) {
  if (!okayToLoseFocus) return E_POINTER;
  *okayToLoseFocus = kTrue;
  fire(L"CanLoseFocus", &IWindowEvents::CanLoseFocus, automation(), okayToLoseFocus);
  return S_OK;
}

STDMETHODIMP CWindow::FireFocusChanged(VARIANT_BOOL gotFocus) {
  fire(L"FocusChanged", &IWindowEvents::FocusChanged, automation(), gotFocus ? kTrue : kFalse);
  return S_OK;
}

// The shell keeps the caret's window; drawing the caret is the shell's DrawCaret.
STDMETHODIMP CWindow::GrabCaret() {
  IShellInternal* s = shell();
  return s ? s->set_caret_window(this) : E_FAIL;
}

STDMETHODIMP CWindow::ReleaseCaret() {
  IShellInternal* s = shell();
  if (!s || s->caret_window() != this) return S_FALSE;
  return s->set_caret_window(nullptr);
}

STDMETHODIMP CWindow::CapturePointer() {
  captured_ = 0xFF;
  pointer_inside_ = true;
  IShellInternal* s = shell();
  return s ? s->set_capture_window(this) : S_OK;
}

STDMETHODIMP CWindow::ReleasePointer() {
  captured_ = 0;
  IShellInternal* s = shell();
  if (s && s->capture_window() == this) return s->set_capture_window(nullptr);
  return S_OK;
}

// ---- Hit test and pointer ---------------------------------------------------------------

// One window of a sibling list: itself, its deepest child under the point, or null.
CWindow* CWindow::hit(CWindow* w, short x, short y, short originX, short originY, short* localX, short* localY) {
  int px = x - originX, py = y - originY;
  if (!w->is_visible()) return nullptr;
  // Both ends are inside: a point on the right or bottom edge hits the window.
  if (px < w->left_ || px > w->left_ + w->width_ || py < w->top_ || py > w->top_ + w->height_) return nullptr;
  VARIANT_BOOL contained = kTrue;
  w->fire(L"ContainsPoint", &IWindowEvents::ContainsPoint, w->automation(), static_cast<short>(px - w->left_),
          static_cast<short>(py - w->top_), &contained);
  if (!contained) return nullptr;  // not in its shape: neither it nor its children
  if (w->first_child_) {
    CWindow* child = find_window_at(w->first_child_, x, y, static_cast<short>(originX + w->left_ + w->virtual_x_),
                                    static_cast<short>(originY + w->top_ + w->virtual_y_), localX, localY);
    if (child) return child;
  }
  *localX = static_cast<short>(px - w->left_);
  *localY = static_cast<short>(py - w->top_);
  return w;
}

// Later siblings are searched after earlier ones and replace the answer: the last one
// in the list (drawn on top) wins.
CWindow* CWindow::find_window_at(CWindow* first, short x, short y, short originX, short originY, short* localX,
                                 short* localY) {
  CWindow* answer = nullptr;
  for (CWindow* w = first; w; w = w->next_) {
    short lx = 0, ly = 0;
    if (CWindow* found = hit(w, x, y, originX, originY, &lx, &ly)) {
      answer = found;
      *localX = lx;
      *localY = ly;
    }
  }
  return answer;
}

STDMETHODIMP CWindow::FindPointWindow(short x, short y, IWindow** window, short* xOut, short* yOut) {
  if (!window || !xOut || !yOut) return E_POINTER;
  short lx = 0, ly = 0;
  CWindow* found = hit(this, x, y, origin_x_, origin_y_, &lx, &ly);  // this window alone, at its own origin
  if (!found) return S_FALSE;
  found->AddRef();
  if (*window) (*window)->Release();
  *window = found->automation();
  *xOut = lx;
  *yOut = ly;
  return S_OK;
}

HRESULT CWindow::handle_pointer(Pointer kind, short x, short y) {
  if (!takes_input()) return S_FALSE;
  IShellInternal* s = shell();
  CWindow* captured = s ? s->capture_window() : nullptr;
  if (captured && captured->frame_ == frame_) {
    // A captured pointer goes to the capturing window wherever it is.
    captured->AddRef();
    captured->deliver_pointer(kind, x, y);
    captured->Release();
    return S_OK;
  }
  if (captured_) {
    deliver_pointer(kind, x, y);
    return S_OK;
  }
  IWindow* found = nullptr;
  short lx = 0, ly = 0;
  if (FindPointWindow(x, y, &found, &lx, &ly) == S_OK) {
    CWindow* target = static_cast<CWindow*>(found);
    target->deliver_pointer(kind, x, y);
    found->Release();
  }
  return S_OK;
}

HRESULT CWindow::deliver_pointer(Pointer kind, short x, short y) {
  switch (kind) {
    case Pointer::Down: return InternalPointerDown(x, y);
    case Pointer::Up: return InternalPointerUp(x, y);
    case Pointer::Move: return InternalPointerMove(x, y);
  }
  return S_OK;
}

STDMETHODIMP CWindow::HandlePointerDown(short x, short y) { return handle_pointer(Pointer::Down, x, y); }
STDMETHODIMP CWindow::HandlePointerUp(short x, short y) { return handle_pointer(Pointer::Up, x, y); }
STDMETHODIMP CWindow::HandlePointerMove(short x, short y) { return handle_pointer(Pointer::Move, x, y); }

// The point arrives in frame coordinates; listeners get it in the window's own.
STDMETHODIMP CWindow::InternalPointerDown(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(L"PointerDown", &IWindowEvents::PointerDown, automation(), lx, ly, -1L);
  if (captured_) {
    pointer_inside_ = true;
    fire(L"CapturedPointerEnter", &IWindowEvents::CapturedPointerEnter, automation());
  }
  return S_OK;
}

STDMETHODIMP CWindow::InternalPointerUp(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(L"PointerUp", &IWindowEvents::PointerUp, automation(), lx, ly, -1L);
  return S_OK;
}

STDMETHODIMP CWindow::InternalPointerMove(short x, short y) {
  if (!frame_ || !frame_->may_take_input() || !takes_input()) return S_OK;
  short lx = static_cast<short>(x - frame_x()), ly = static_cast<short>(y - frame_y());
  fire(L"PointerMove", &IWindowEvents::PointerMove, automation(), lx, ly, -1L);
  if (captured_) {
    bool inside = lx >= 0 && lx <= width_ && ly >= 0 && ly <= height_;
    if (inside != pointer_inside_) {
      pointer_inside_ = inside;
      if (inside) fire(L"CapturedPointerEnter", &IWindowEvents::CapturedPointerEnter, automation());
      else fire(L"CapturedPointerLeave", &IWindowEvents::CapturedPointerLeave, automation());
    }
  }
  return S_OK;
}

// ---- Keys -------------------------------------------------------------------------------

void CWindow::fire_key(Key kind, LONG* code, LONG state) {
  switch (kind) {
    case Key::Down: fire(L"KeyDown", &IWindowEvents::KeyDown, automation(), code, state); break;
    case Key::Up: fire(L"KeyUp", &IWindowEvents::KeyUp, automation(), *code, state); break;
    case Key::Press: fire(L"KeyPress", &IWindowEvents::KeyPress, automation(), *code, state); break;
  }
}

HRESULT CWindow::handle_key(Key kind, LONG* code, LONG state) {
  if (!code) return E_POINTER;
  IShellInternal* s = shell();
  CWindow* focus = s ? s->focus_window() : nullptr;
  if (!focus || focus->frame_ != frame_ || !focus->takes_input()) return S_FALSE;
  focus->AddRef();
  focus->fire_key(kind, code, state);
  focus->Release();
  return S_OK;
}

STDMETHODIMP CWindow::HandleKeyDown(LONG* virtualKeyCode, LONG state) {
  return handle_key(Key::Down, virtualKeyCode, state);
}
STDMETHODIMP CWindow::HandleKeyUp(LONG* virtualKeyCode, LONG state) {
  return handle_key(Key::Up, virtualKeyCode, state);
}
STDMETHODIMP CWindow::HandleKeyPress(LONG* keyCode, LONG state) { return handle_key(Key::Press, keyCode, state); }

}  // namespace kz
