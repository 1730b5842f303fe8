#pragma once
// CScrollBar: a vertical or horizontal bar drawn on its own window. It tells one
// listener (and the application's sinks) of position changes, or, heard by no one,
// scrolls its target window by that window's virtual offset.
#include <windows.h>
#include <cstdint>

#include "controls/scroll_bar/scroll_bar_internal.h"
#include "controls/scroll_bar/scroll_model.h"
#include "module/connection_point.h"
#include "module/event_relay.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/subscription.h"
#include "shell/timer/timer_internal.h"
#include "shell/window/window_listener.h"

namespace kz {

class CScrollBar : public IScrollBarInternal,
                   public ObjectBase,
                   public Dispatch<IScrollBar>,
                   public ErrorSupport<IScrollBar>,
                   public ConnectionPoints,
                   public WindowListener,
                   public ITimerEvents,
                   public ClassInformation<CScrollBar, IScrollBarInternal>,
                   private scroll::Effects {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CScrollBar> kInterfaces[] = {
      {IID_IUnknown, as<CScrollBar, IScrollBarInternal>},
      {__uuidof(IScrollBarInternal), as<CScrollBar, IScrollBarInternal>},
      {__uuidof(IOwnedScrollBarInternal), as<CScrollBar, IOwnedScrollBarInternal>},
      {IID_IDispatch, as<CScrollBar, IScrollBar>},
      {IID_IScrollBar, as<CScrollBar, IScrollBar>},
      {IID_ISupportErrorInfo, as<CScrollBar, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CScrollBar, IConnectionPointContainer>},
      {IID_IWindowEvents, as<CScrollBar, IWindowEvents>},
      {IID_ITimerEvents, as<CScrollBar, ITimerEvents>},
      {IID_IClassInformation, as<CScrollBar, IClassInformation>},
  };
  explicit CScrollBar(Module* module);
  ~CScrollBar() override;

  IScrollBar* automation() { return static_cast<IScrollBar*>(this); }

  // IScrollBarInternal and IScrollBar
  STDMETHODIMP get_window(IWindow** value) override;
  STDMETHODIMP putref_window(IWindow* value) override;
  STDMETHODIMP get_TargetWindow(IWindow** value) override;
  STDMETHODIMP putref_TargetWindow(IWindow* value) override;
  STDMETHODIMP get_Position(short* value) override;
  // The model keeps its range within -32768..32767 and the position inside that range, so its int
  // values fit a short without loss.
  STDMETHODIMP put_Position(short value) override;
  STDMETHODIMP get_Direction(ScrollDirectionConstants* value) override;
  STDMETHODIMP put_Direction(ScrollDirectionConstants value) override;
  STDMETHODIMP get_Min(short* value) override;
  // Model::set_min refuses a value above the current Max, so the order of calls matters. To go
  // from 0..0 to 10..20, set Max first; to go to -20..-10, set Min first.
  STDMETHODIMP put_Min(short value) override;
  STDMETHODIMP get_Max(short* value) override;
  STDMETHODIMP put_Max(short value) override;
  STDMETHODIMP get_SmallChange(short* value) override;
  STDMETHODIMP put_SmallChange(short value) override;
  STDMETHODIMP get_LargeChange(short* value) override;
  STDMETHODIMP put_LargeChange(short value) override;
  STDMETHODIMP get_Appearance(short* value) override;
  STDMETHODIMP put_Appearance(short value) override;
  STDMETHODIMP get_ThumbColor(long* value) override;
  STDMETHODIMP put_ThumbColor(long value) override;
  STDMETHODIMP get_OutlineColor(long* value) override;
  STDMETHODIMP put_OutlineColor(long value) override;
  STDMETHODIMP get_BackColor(long* value) override;
  STDMETHODIMP put_BackColor(long value) override;
  STDMETHODIMP get_ShaftColor(long* value) override;
  STDMETHODIMP put_ShaftColor(long value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_Enabled(uint8_t* value) override;
  // Overloaded with the VARIANT_BOOL form. On a CScrollBar, a bool or int argument converts
  // equally well to both and does not compile, so pass the exact type.
  STDMETHODIMP put_Enabled(uint8_t value) override;
  STDMETHODIMP get_PreferredWidth(short* value) override;
  STDMETHODIMP AdviseListener(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP UnadviseListener(DWORD cookie) override;
  STDMETHODIMP AttachOwner(IWindow* owner, long direction) override;
  STDMETHODIMP DetachOwner() override;

  // IWindowEvents: the bar's own window (WindowListener ignores the other events).
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  STDMETHODIMP PointerDown(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerMove(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP KeyDown(IWindow* window, LONG* code, LONG state) override;

  // ITimerEvents: the repeat timer.
  STDMETHODIMP Trigger(ITimer* timer) override;

 private:
  // scroll::Effects
  void position_changed(int position, scroll::Reason reason) override;
  // Model::repeat calls this while it handles a tick, to go from 500 to 100 or to stop, so the
  // timer must tolerate being changed at that point.
  void set_repeat(int period) override;

  void apply_style();
  void fit_thickness();
  void update_metrics();
  int along(short x, short y) const { return direction_ == KZ_SCROLL_VERTICAL ? y : x; }
  void invalidate();
  IWindow* scrolled_window() const { return owner_ ? owner_ : target_.get(); }
  long translate(long color);
  void give_back_pointer();

  scroll::Model model_;
  scroll::Style style_;
  Ref<IWindow> window_;
  Ref<IWindow> target_;
  IWindow* owner_ = nullptr;  // a window's own bar: that window, not held
  Ref<ITimerInternal> timer_;
  Ref<EventRelay> relay_;
  Subscription window_events_, timer_events_;
  Ref<IScrollEvents> listener_;
  DWORD listener_cookie_ = 0;
  ConnectionPoint point_;
  ScrollDirectionConstants direction_ = KZ_SCROLL_VERTICAL;
  short appearance_ = -1;
  long thumb_color_ = 0, outline_color_ = 0, shaft_color_ = 0;
  uint8_t enabled_ = 0xFF;
  bool suppress_invalidate_ = false;
  bool styled_ = false;
  Ref<IWindow> previous_capture_;
  bool capturing_ = false;  // between the press and its release
};

}  // namespace kz
