// CWindow: construction, the tree and the properties. Painting is in window_paint.cpp,
// focus, caret, capture, the hit test, pointer and keys in window_input.cpp.
#include "shell/window/window.h"

#include "module/automation.h"
#include "shell/frame/frame_internal.h"
#include "shell/shell/shell_internal.h"

// Every event keeps its window alive while listeners run (see fire); GCC then warns about
// the use of a window after a Release that it cannot see is never the last one.
#pragma GCC diagnostic ignored "-Wuse-after-free"

namespace kz {

CWindow::CWindow(Module* module) : ObjectBase(module), point_(this, IID_IWindowEvents, DIID__IWindowEvents_dispatch) {
  publish({&point_});
}

// The caller takes over the only reference; *result is not written when the allocation fails.
HRESULT make_window(Module* module, IWindowInternal** result) {
  Ref<CWindow> window = make_self<CWindow>(module);
  if (!window) return E_OUTOFMEMORY;
  *result = window.detach();
  return S_OK;
}

// A child may outlive this window if someone else holds it, so its parent_, which holds no
// reference, is cleared. The children are unhooked one at a time, each handing its next_ to
// first_child_ before it is let go. The scroll bars go first because they point to their owner
// without a reference.
CWindow::~CWindow() {
  drop_scroll_bars();
  while (first_child_) {
    Ref<CWindow> child = std::move(first_child_);
    first_child_ = std::move(child->next_);
    child->parent_ = nullptr;
  }
}

// A window in a frame asks the frame; one outside falls back to the module's shell slot, and the
// result is null when that slot is empty.
IShellInternal* CWindow::shell() const {
  if (frame_) return frame_->shell();
  IUnknown* shell = module()->slot(ModuleSlot::Shell);
  return shell ? static_cast<IShellInternal*>(shell) : nullptr;
}

// Stores where the parent's contents start in the frame and passes the matching origin down the
// whole subtree. With originX 10, left_ 5 and virtual_x_ -3 the children get 12. It must run again
// whenever the frame, the position or the virtual offset changes; a null frame takes the subtree
// out of its frame.
void CWindow::set_up_in_frame(IFrameInternal* frame, short originX, short originY) {
  frame_ = frame;
  origin_x_ = originX;
  origin_y_ = originY;
  // Children sit in the contents, which the virtual offset moves.
  for (CWindow* child = first_child_.get(); child; child = child->next_.get()) {
    child->set_up_in_frame(frame, static_cast<short>(originX + left_ + virtual_x_),
                           static_cast<short>(originY + top_ + virtual_y_));
  }
}

// Sets the bounds without events or repainting, which change_bounds adds. The window's own origin
// stays, but its children's origins depend on left_ and top_ and are worked out again.
void CWindow::init_bounds(short left, short top, short width, short height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  set_up_in_frame(frame_, origin_x_, origin_y_);
}

void CWindow::init_visible(bool visible) {
  if (visible)
    flags_ |= kVisible;
  else
    flags_ &= ~kVisible;
}

void CWindow::set_hook(IWindowEvents* hook) { hook_.assign(hook); }

// ---- Tree -------------------------------------------------------------------------------

void CWindow::append_child(CWindow* child) {
  child->parent_ = this;
  child->next_.reset();
  // The new child goes to the end of the list, so it is drawn last, above its siblings.
  Ref<CWindow>* link = &first_child_;
  while (*link) link = &(*link)->next_;
  link->assign(child);
  child->set_up_in_frame(frame_, static_cast<short>(frame_x() + virtual_x_),
                         static_cast<short>(frame_y() + virtual_y_));
}

void CWindow::unlink_child(CWindow* child) {
  for (Ref<CWindow>* link = &first_child_; *link; link = &(*link)->next_) {
    if (*link != child) continue;
    Ref<CWindow> unlinked = std::move(*link);  // the list's reference, let go on the way out
    *link = std::move(child->next_);
    child->parent_ = nullptr;
    // The shell is told while frame_ is still set, because shell() looks there first; the next
    // call clears it. That parent_ is null by now does no harm: holds() climbs from the focused
    // window and meets the child before it needs that link.
    child->forget_in_shell();
    child->set_up_in_frame(nullptr, 0, 0);
    return;
  }
}

// Climbs from window towards the root, so a window also holds itself; null gives false.
bool CWindow::holds(IWindowInternal* window) const {
  for (const CWindow* w = self_of<CWindow>(window); w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

// Takes focus, caret and capture away from this window and everything below it. The window that
// lost the focus is returned with a reference, so that the caller can tell it once its own change
// is complete.
Ref<CWindow> CWindow::forget_in_shell() {
  IShellInternal* s = shell();
  if (!s) return {};
  Ref<CWindow> unfocused;
  if (holds(s->focus_window())) {
    unfocused = Ref<CWindow>::share(self_of<CWindow>(s->focus_window()));
    s->set_focus_window(nullptr);
  }
  if (holds(s->caret_window())) s->set_caret_window(nullptr);
  if (holds(s->capture_window())) s->set_capture_window(nullptr);
  return unfocused;
}

STDMETHODIMP CWindow::CreateChildWindow(short Left, short Top, short Width, short Height, VARIANT_BOOL visible,
                                        IWindow** newChild) {
  if (!newChild) return E_POINTER;
  *newChild = nullptr;
  Ref<CWindow> child = make_self<CWindow>(module());
  if (!child) return E_OUTOFMEMORY;
  // Bounds and visibility are set before the child joins the tree, so no change events are fired
  // for them.
  child->init_bounds(Left, Top, Width, Height);
  child->init_visible(visible != 0);
  append_child(child.get());
  child->Invalidate();
  *newChild = child.detach()->automation();
  return S_OK;
}

STDMETHODIMP CWindow::AddChildWindow(IWindow* child) {
  CWindow* c = self_of<CWindow>(child);
  if (!c) return E_INVALIDARG;
  // The climb starts at this window, so adding a window to itself is refused as well.
  for (CWindow* w = this; w; w = w->parent_) {
    if (w == c) return E_INVALIDARG;  // a window cannot hold its own ancestor
  }
  Ref<CWindow> keep = Ref<CWindow>::share(c);  // unlinking drops the old parent's reference
  if (CWindow* old_parent = c->parent_) {
    // The area is taken before unlinking, which resets the child's frame and origin. Adding a
    // child to the parent it already has moves it to the top.
    ShownArea area = c->shown_area();
    old_parent->unlink_child(c);
    repaint_uncovered(old_parent, area);
  }
  append_child(c);
  c->Invalidate();
  return S_OK;
}

STDMETHODIMP CWindow::RemoveChildWindow(IWindow* child) {
  CWindow* c = self_of<CWindow>(child);
  if (!c || c->parent_ != this) return E_INVALIDARG;
  ShownArea area = c->shown_area();
  unlink_child(c);
  repaint_uncovered(this, area);
  return S_OK;
}

// Unlike RemoveChildWindow this also takes the subtree apart, so the child is kept alive past the
// unlinking. Whoever still holds it is left with a window without parent or children.
STDMETHODIMP CWindow::DestroyChildWindow(IWindow* child) {
  CWindow* c = self_of<CWindow>(child);
  if (!c || c->parent_ != this) return E_INVALIDARG;
  Ref<CWindow> keep = Ref<CWindow>::share(c);
  ShownArea area = c->shown_area();
  unlink_child(c);
  repaint_uncovered(this, area);
  // Calls back into DestroyChildWindow on the child for each of its children; the loop ends
  // because every call unlinks the first one.
  c->destroy_children();
  return S_OK;
}

// Each level lets go of its own.
void CWindow::destroy_children() {
  while (CWindow* child = first_child_.get()) DestroyChildWindow(child->automation());
}

STDMETHODIMP CWindow::get_frame(IFrame** value) { return copy_out(frame_ ? frame_->automation() : nullptr, value); }
STDMETHODIMP CWindow::get_parent(IWindow** value) { return copy_out(parent_ ? parent_->automation() : nullptr, value); }
// Gives only the first child, the bottom one; the others are reached from it through get_Sibling
// until that gives null.
STDMETHODIMP CWindow::get_Children(IWindow** value) {
  return copy_out(first_child_ ? first_child_->automation() : nullptr, value);
}
STDMETHODIMP CWindow::get_Sibling(IWindow** value) { return copy_out(next_ ? next_->automation() : nullptr, value); }

// ---- Properties -------------------------------------------------------------------------

STDMETHODIMP CWindow::get_visible(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = is_visible() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CWindow::put_visible(VARIANT_BOOL value) {
  bool visible = value != 0;
  if (visible == is_visible()) return S_OK;
  if (visible) {
    init_visible(true);
    Invalidate();
  } else {
    // The area is taken while the window still counts as visible, and the parent is repainted only
    // after the flag is cleared.
    ShownArea area = shown_area();
    Ref<CWindow> unfocused = forget_in_shell();
    init_visible(false);
    repaint_uncovered(parent_, area);
    // The window that had the focus hears that it lost it, as when another window takes it,
    // so that a control drawn on it stops counting on keys it no longer gets.
    if (unfocused) unfocused->FireFocusChanged(VARIANT_FALSE);
  }
  fire(KZ_EVENT(IWindowEvents, VisibilityChanged), automation(), visible ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

STDMETHODIMP CWindow::get_Enabled(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = is_enabled() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CWindow::put_Enabled(VARIANT_BOOL value) {
  bool enabled = value != 0;
  // An unchanged value fires no event; CHostedWindow answers that case with S_FALSE before it gets
  // here.
  if (enabled == is_enabled()) return S_OK;
  if (enabled)
    flags_ |= kEnabled;
  else
    flags_ &= ~kEnabled;
  fire(KZ_EVENT(IWindowEvents, EnabledStateChanged), automation(), enabled ? VARIANT_TRUE : VARIANT_FALSE);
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
// One call fires BoundsChanging once, where setting the four values singly may fire it four times.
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
  // Listeners get pointers to the local values while the window still has its old bounds: if
  // put_Width(200) is answered by a listener writing 150, the width becomes 150. The old area is
  // read only afterwards, since a listener may itself have moved the window.
  fire(KZ_EVENT(IWindowEvents, BoundsChanging), automation(), &left, &top, &width, &height);
  ShownArea area = shown_area();
  init_bounds(left, top, width, height);
  place_scroll_bars();
  repaint_uncovered(parent_, area);
  Invalidate();
  return S_OK;
}

STDMETHODIMP CWindow::get_Depth(short* value) { return value ? (*value = depth_, S_OK) : E_POINTER; }

// The depth is a place in the parent's child list: first is drawn first (bottom).
STDMETHODIMP CWindow::put_Depth(short value) {
  // The value is kept as given, even without a parent, and the siblings' depth_ is not renumbered,
  // so get_Depth returns what was last put rather than the actual place.
  depth_ = value;
  CWindow* parent = parent_;
  if (!parent) return S_OK;
  // The parent's reference moves with the window from one link to the other.
  Ref<CWindow> moving;
  // The window is taken out first, so that the places below are counted among its siblings only.
  for (Ref<CWindow>* link = &parent->first_child_; *link; link = &(*link)->next_) {
    if (*link == this) {
      moving = std::move(*link);
      *link = std::move(next_);
      break;
    }
  }
  Ref<CWindow>* link = &parent->first_child_;
  // 32767 means the top and 0 or -32768 the bottom; other negative values also end at the bottom,
  // as the loop does not run. Otherwise value siblings are passed: in A, B, C, giving A depth 1
  // leaves B, C, passes B and makes B, A, C. A value beyond the end stops at the top.
  if (value == 32767) {
    while (*link) link = &(*link)->next_;
  } else if (value != 0 && value != -32768) {
    for (int n = 0; n < value && *link; ++n) link = &(*link)->next_;
  }
  // next_ takes over the rest of the list before the link is overwritten; the other way round the
  // rest would be lost.
  next_ = std::move(*link);
  *link = std::move(moving);
  Invalidate();
  return S_OK;
}

STDMETHODIMP CWindow::SetVirtualOffset(LONG Left, LONG Top) {
  // The offset is added to the children's origin, so a Top of -40 moves them 40 up. It is kept as
  // a short, so values should stay within 16 bits.
  virtual_x_ = static_cast<short>(Left);
  virtual_y_ = static_cast<short>(Top);
  set_up_in_frame(frame_, origin_x_, origin_y_);  // the children move with the contents
  place_scroll_bars();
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

}  // namespace kz
