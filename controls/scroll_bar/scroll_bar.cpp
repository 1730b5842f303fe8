#include "controls/scroll_bar/scroll_bar.h"
#include <algorithm>
#include <utility>

#include "controls/scroll_bar/scroll_painters.h"
#include "graphics/canvas/canvas_internal.h"
#include "graphics/canvas/kept_drawing_tools.h"
#include "module/automation.h"
#include "module/module.h"
#include "shell/timer/timer_manager_internal.h"

namespace kz {

namespace {

constexpr long kPalmThumb = 0x000000, kPalmOutline = 0x000000, kPalmShaft = 0xAAAAAA;
constexpr long kPocketThumb = 0xAAAAAA, kPocketOutline = 0x000000, kPocketShaft = 0xFFFFFF;

}  // namespace

CScrollBar::CScrollBar(Module* module)
    : ObjectBase(module),
      model_(this),
      point_(static_cast<IConnectionPointContainer*>(this), IID_IScrollEvents, DIID__IScrollEvents_dispatch) {
  publish({&point_});
  relay_ = make_self<EventRelay>(static_cast<IWindowEvents*>(this), static_cast<ITimerEvents*>(this), nullptr);
  style_ = scroll::style_for(appearance_, module->TargetStyle());
  thumb_color_ = kPocketThumb, outline_color_ = kPocketOutline, shaft_color_ = kPocketShaft;
}

CScrollBar::~CScrollBar() {
  if (relay_) relay_->detach();
  if (timer_) timer_->Stop();
  // A bar let go in the middle of a press must not keep the frame's pointer.
  give_back_pointer();
}

// Turns a logical colour into a real one through the shell. When the shell cannot be made or
// refuses, the colour comes back unchanged, so callers need no error path.
long CScrollBar::translate(long color) {
  Ref<IShell> shell;
  if (FAILED(module()->create_object(CLSID_CShell, IID_IShell, shell.put_void()))) return color;
  long out = color;
  return SUCCEEDED(shell->TranslateColor(color, &out)) ? out : color;
}

void CScrollBar::invalidate() {
  if (window_ && !suppress_invalidate_) window_->Invalidate();
}

// Resolves the appearance to a style, replaces the three colours with that style's own, then
// refits the window, measures again and redraws. Colours set by the application before this call
// are lost for the painters listed.
void CScrollBar::apply_style() {
  style_ = scroll::style_for(appearance_, module()->TargetStyle());
  // An appearance of -1 leaves the choice to style_for. Once it has chosen, the real number
  // replaces -1, so get_Appearance reports the style in use: if style_for gives 2, it returns 2.
  if (appearance_ == -1 && style_.appearance != -1) appearance_ = static_cast<short>(style_.appearance);
  switch (style_.painter) {
    case scroll::Painter::Palm:
    case scroll::Painter::PalmLarge:
      thumb_color_ = kPalmThumb, outline_color_ = kPalmOutline, shaft_color_ = kPalmShaft;
      break;
    case scroll::Painter::PocketPC:
      thumb_color_ = kPocketThumb, outline_color_ = kPocketOutline, shaft_color_ = kPocketShaft;
      break;
    case scroll::Painter::Series80:
      thumb_color_ = translate(static_cast<long>(KZ_LOGCOLOR_BUTTONFACE));
      outline_color_ = translate(static_cast<long>(KZ_LOGCOLOR_WINDOWFRAME));
      shaft_color_ = translate(static_cast<long>(KZ_LOGCOLOR_SCROLLBAR));
      break;
    case scroll::Painter::UIQ:
      thumb_color_ = translate(static_cast<long>(KZ_LOGCOLOR_UIQ_EXTRA1));
      outline_color_ = 0x000000;
      shaft_color_ = translate(static_cast<long>(KZ_LOGCOLOR_UIQ_EXTRA3));
      break;
  }
  styled_ = true;
  fit_thickness();
  update_metrics();
  invalidate();
}

// The bar's own window takes the style's thickness; the change is the bar's own doing.
void CScrollBar::fit_thickness() {
  if (!window_) return;
  // Resizing the window can lead back to invalidate() while the bar is half updated. Both callers
  // invalidate once themselves after this method.
  suppress_invalidate_ = true;
  short preferred = static_cast<short>(style_.preferred_width);
  if (direction_ == KZ_SCROLL_VERTICAL) {
    // The thickness lies across the scroll direction: the width of a vertical bar, the height of a
    // horizontal one.
    window_->put_Width(preferred);
  } else {
    window_->put_Height(preferred);
  }
  suppress_invalidate_ = false;
}

void CScrollBar::update_metrics() {
  short length = 0;
  if (window_) {
    if (direction_ == KZ_SCROLL_VERTICAL) {
      window_->get_Height(&length);
    } else {
      window_->get_Width(&length);
    }
  }
  // An arrow takes at most half the length, so two of them fit: with a length of 20 and a style
  // arrow of 14, each gets 10. Without a window the length is 0 and so is the arrow.
  int arrow = std::min(style_.arrow_length, length / 2);
  model_.set_metrics(length, arrow, style_.min_thumb);
}

// Reports a new position. The direct listener comes first, then the sinks of the connection point;
// if either exists the bar leaves the scrolling to them and returns before touching the scrolled
// window.
void CScrollBar::position_changed(int position, scroll::Reason reason) {
  invalidate();
  short pos = static_cast<short>(position);
  auto why = static_cast<ScrollReasonConstants>(reason);
  if (listener_ || !point_.sinks().empty()) {
    Ref<IScrollBarInternal> keep = Ref<IScrollBarInternal>::share(this);  // a listener may drop the bar
    if (listener_) {
      // A local reference, so the listener outlives its own call even if it unadvises itself in
      // it.
      Ref<IScrollEvents> listener = listener_;
      listener->PositionChanged(automation(), pos, why);
    }
    point_.sinks().fire(KZ_EVENT(IScrollEvents, PositionChanged), automation(), pos, why);
    return;
  }
  IWindow* target = scrolled_window();
  if (!target) return;
  LONG x = 0, y = 0;
  // Both offsets are read first, so the one across the scroll direction is written back unchanged.
  target->GetVirtualOffset(&x, &y);
  if (direction_ == KZ_SCROLL_VERTICAL) {
    // Scrolling forward moves the content back: position 30 gives a vertical offset of -30.
    y = -position;
  } else {
    x = -position;
  }
  target->SetVirtualOffset(x, y);
  target->Invalidate();
}

void CScrollBar::set_repeat(int period) {
  if (!timer_) return;
  // Stopped before the period changes, so the new period counts from now; a period of 0 leaves the
  // timer stopped.
  timer_->Stop();
  if (period == 0) return;
  timer_->put_Period(period);
  timer_->Start();
}

// ---- Properties ---------------------------------------------------------------------------

STDMETHODIMP CScrollBar::get_window(IWindow** value) { return copy_out(window_, value); }

STDMETHODIMP CScrollBar::putref_window(IWindow* value) {
  if (window_ == value) return S_OK;
  if (window_) {
    give_back_pointer();
    window_events_.end();
    timer_events_.end();
    if (timer_) timer_->Stop();
    timer_.reset();
    model_.release();
  }
  window_.assign(value);
  if (!window_) return S_OK;
  Ref<ITimerManagerInternal> manager;
  HRESULT hr = module()->create_object(CLSID_CTimerManager, __uuidof(ITimerManagerInternal), manager.put_void());
  Ref<ITimer> timer;
  if (SUCCEEDED(hr)) hr = manager->CreateTimer(scroll::kFirstRepeatMs, 0, timer.put());
  if (SUCCEEDED(hr)) hr = timer->QueryInterface(__uuidof(ITimerInternal), timer_.put_void());
  if (SUCCEEDED(hr) && !relay_) hr = E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = timer_events_.listen(timer_.get(), static_cast<ITimerEvents*>(relay_.get()));
  if (SUCCEEDED(hr))
    hr = window_events_.advise(window_.get(), DIID__IWindowEvents_dispatch, static_cast<IWindowEvents*>(relay_.get()));
  if (FAILED(hr)) {
    timer_events_.end();
    timer_.reset();
    window_.reset();
    return hr;
  }
  if (!styled_) {
    apply_style();
  } else {
    // A style chosen before the window keeps its colours; the window still takes its thickness.
    fit_thickness();
    update_metrics();
    invalidate();
  }
  return S_OK;
}

STDMETHODIMP CScrollBar::get_TargetWindow(IWindow** value) { return copy_out(scrolled_window(), value); }

STDMETHODIMP CScrollBar::putref_TargetWindow(IWindow* value) {
  target_.assign(value);
  return S_OK;
}

STDMETHODIMP CScrollBar::get_Position(short* value) { return value_out(value, model_.range().position); }

// S_FALSE is a success code: a caller that tests with SUCCEEDED does not see that the model
// refused or ignored the value.
STDMETHODIMP CScrollBar::put_Position(short value) { return model_.set_position(value) ? S_OK : S_FALSE; }

STDMETHODIMP CScrollBar::get_Direction(ScrollDirectionConstants* value) { return value_out(value, direction_); }

STDMETHODIMP CScrollBar::put_Direction(ScrollDirectionConstants value) {
  if (value != KZ_SCROLL_VERTICAL && value != KZ_SCROLL_HORIZONTAL) return E_INVALIDARG;
  if (value == direction_) return S_OK;
  direction_ = value;
  // The length is now read from the other side of the window, so the model is measured again
  // before the redraw.
  update_metrics();
  invalidate();
  return S_OK;
}

STDMETHODIMP CScrollBar::get_Min(short* value) { return value_out(value, model_.range().min); }

STDMETHODIMP CScrollBar::put_Min(short value) {
  if (!model_.set_min(value)) return S_FALSE;
  invalidate();
  return S_OK;
}

STDMETHODIMP CScrollBar::get_Max(short* value) { return value_out(value, model_.range().max); }

STDMETHODIMP CScrollBar::put_Max(short value) {
  if (!model_.set_max(value)) return S_FALSE;
  invalidate();
  return S_OK;
}

STDMETHODIMP CScrollBar::get_SmallChange(short* value) { return value_out(value, model_.range().small_change); }

STDMETHODIMP CScrollBar::put_SmallChange(short value) {
  if (!model_.set_small_change(value)) return E_INVALIDARG;
  return S_OK;
}

STDMETHODIMP CScrollBar::get_LargeChange(short* value) { return value_out(value, model_.range().large_change); }

STDMETHODIMP CScrollBar::put_LargeChange(short value) {
  if (!model_.set_large_change(value)) return E_INVALIDARG;
  invalidate();  // the thumb's length follows it
  return S_OK;
}

STDMETHODIMP CScrollBar::get_Appearance(short* value) { return value_out(value, appearance_); }

STDMETHODIMP CScrollBar::put_Appearance(short value) {
  // The accepted values are -1, which lets style_for choose, and 0 to 5.
  if (value < -1 || value > 5) return E_INVALIDARG;
  // The shortcut waits for styled_: before the first apply_style, setting the current value still
  // has to apply it.
  if (styled_ && value == appearance_) return S_OK;
  appearance_ = value;
  apply_style();
  return S_OK;
}

STDMETHODIMP CScrollBar::get_ThumbColor(long* value) { return value_out(value, thumb_color_); }
STDMETHODIMP CScrollBar::put_ThumbColor(long value) {
  // Stored as given, logical or real; Painting translates it, so the getter returns what was set.
  thumb_color_ = value;
  invalidate();
  return S_OK;
}
STDMETHODIMP CScrollBar::get_OutlineColor(long* value) { return value_out(value, outline_color_); }
STDMETHODIMP CScrollBar::put_OutlineColor(long value) {
  outline_color_ = value;
  invalidate();
  return S_OK;
}
STDMETHODIMP CScrollBar::get_ShaftColor(long* value) { return value_out(value, shaft_color_); }
STDMETHODIMP CScrollBar::put_ShaftColor(long value) {
  shaft_color_ = value;
  invalidate();
  return S_OK;
}
STDMETHODIMP CScrollBar::get_BackColor(long* value) {
  return value_out(value, static_cast<long>(KZ_LOGCOLOR_BACKGROUND));
}
STDMETHODIMP CScrollBar::put_BackColor(long) { return S_OK; }  // the bar draws no background of its own

STDMETHODIMP CScrollBar::get_Enabled(uint8_t* value) { return value_out(value, enabled_); }
STDMETHODIMP CScrollBar::put_Enabled(uint8_t value) {
  // Any non-zero value is stored as 0xFF, so setting 1 reads back as 255.
  enabled_ = value ? 0xFF : 0;
  // A bar disabled in the middle of a press must not keep that press going.
  if (!enabled_) model_.release();
  invalidate();
  return S_OK;
}
STDMETHODIMP CScrollBar::get_Enabled(VARIANT_BOOL* value) { return bool_out(value, enabled_ != 0); }
STDMETHODIMP CScrollBar::put_Enabled(VARIANT_BOOL value) { return put_Enabled(to_flag(value)); }

STDMETHODIMP CScrollBar::get_PreferredWidth(short* value) { return value_out(value, style_.preferred_width); }

// Takes the one direct listener, kept apart from the connection point's sinks. The interface is
// tested before the limit, so an object without IScrollEvents gets CONNECT_E_CANNOTCONNECT even
// when the place is taken.
STDMETHODIMP CScrollBar::AdviseListener(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  Ref<IScrollEvents> events;
  if (FAILED(sink->QueryInterface(IID_IScrollEvents, events.put_void()))) return CONNECT_E_CANNOTCONNECT;
  if (listener_) return CONNECT_E_ADVISELIMIT;
  listener_ = std::move(events);
  *cookie = ++listener_cookie_;
  return S_OK;
}

STDMETHODIMP CScrollBar::UnadviseListener(DWORD cookie) {
  if (!listener_ || cookie == 0 || cookie != listener_cookie_) return CONNECT_E_NOCONNECTION;
  listener_.reset();
  return S_OK;
}

STDMETHODIMP CScrollBar::AttachOwner(IWindow* owner, long direction) {
  if (!owner) return E_POINTER;
  owner_ = owner;
  // Any value other than horizontal counts as vertical, where put_Direction would return
  // E_INVALIDARG.
  direction_ = direction == KZ_SCROLL_HORIZONTAL ? KZ_SCROLL_HORIZONTAL : KZ_SCROLL_VERTICAL;
  update_metrics();
  return S_OK;
}

STDMETHODIMP CScrollBar::DetachOwner() {
  owner_ = nullptr;
  return S_OK;
}

// ---- Window events ------------------------------------------------------------------------

STDMETHODIMP CScrollBar::Painting(IWindow*, ICanvas* canvas) {
  Ref<ICanvasInternal> target;
  if (!canvas || FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), target.put_void()))) return S_OK;
  update_metrics();
  scroll::PaintState state;
  state.vertical = direction_ == KZ_SCROLL_VERTICAL;
  short w = 0, h = 0;
  window_->get_Width(&w);
  window_->get_Height(&h);
  state.length = state.vertical ? h : w;
  state.thickness = state.vertical ? w : h;
  state.style = style_;
  state.thumb = model_.thumb();
  state.thumb_color = translate(thumb_color_);
  state.outline_color = translate(outline_color_);
  state.shaft_color = translate(shaft_color_);
  if (style_.painter == scroll::Painter::UIQ) {
    const unsigned long extras[5] = {KZ_LOGCOLOR_UIQ_EXTRA1, KZ_LOGCOLOR_UIQ_EXTRA2, KZ_LOGCOLOR_UIQ_EXTRA3,
                                     KZ_LOGCOLOR_UIQ_EXTRA4, KZ_LOGCOLOR_UIQ_EXTRA5};
    for (int i = 0; i < 5; ++i) state.extra[i] = translate(static_cast<long>(extras[i]));
  }
  state.enabled = enabled_ != 0;
  state.pressed = model_.pressed();
  KeptDrawingTools tools(canvas);  // the painters set pen and brush box by box
  scroll::paint_bar(target.get(), state);
  return S_OK;
}

STDMETHODIMP CScrollBar::PointerDown(IWindow*, short x, short y, LONG) {
  if (!enabled_ || !window_) return S_OK;
  Ref<IScrollBarInternal> keep = Ref<IScrollBarInternal>::share(this);
  // The focus and the first step tell handlers, which may take the bar's window away (or
  // give it another); the press then ends there, and nothing is captured.
  Ref<IWindow> pressed = window_;
  Ref<IWindow> focus = Ref<IWindow>::share(scrolled_window() ? scrolled_window() : window_.get());
  focus->GrabFocus();
  if (window_ != pressed.get()) return S_OK;
  update_metrics();
  model_.press(along(x, y));
  if (window_ != pressed.get()) return S_OK;
  if (model_.dragging()) invalidate();
  Ref<ISystemShell> shell;
  if (SUCCEEDED(module()->create_object(CLSID_CShell, IID_ISystemShell, shell.put_void()))) {
    previous_capture_.reset();
    shell->get_CaptureWindow(previous_capture_.put());
    if (previous_capture_ == window_.get()) previous_capture_.reset();
  }
  window_->CapturePointer();
  capturing_ = true;
  return S_OK;
}

STDMETHODIMP CScrollBar::PointerMove(IWindow*, short x, short y, LONG) {
  if (!enabled_) return S_OK;
  model_.move(along(x, y));
  return S_OK;
}

STDMETHODIMP CScrollBar::PointerUp(IWindow*, short, short, LONG) {
  if (!window_) return S_OK;
  give_back_pointer();
  model_.release();
  invalidate();
  return S_OK;
}

// The capture goes back to the window that had it before the press, or to no one.
void CScrollBar::give_back_pointer() {
  Ref<IWindow> previous = std::move(previous_capture_);
  if (!std::exchange(capturing_, false) || !window_) return;
  window_->ReleasePointer();
  if (!previous) return;
  Ref<ISystemShell> shell;
  if (SUCCEEDED(module()->create_object(CLSID_CShell, IID_ISystemShell, shell.put_void()))) {
    shell->putref_CaptureWindow(previous.get());
  }
}

STDMETHODIMP CScrollBar::KeyDown(IWindow*, LONG* code, LONG) {
  // S_FALSE marks a key that the bar did not use.
  if (!code || !enabled_) return S_FALSE;
  return model_.key(*code) ? S_OK : S_FALSE;
}

STDMETHODIMP CScrollBar::Trigger(ITimer*) {
  // A repeat step can move the position and call a listener that drops the bar, so the bar holds
  // itself until the step is done.
  Ref<IScrollBarInternal> keep = Ref<IScrollBarInternal>::share(this);
  model_.repeat();
  return S_OK;
}

}  // namespace kz
