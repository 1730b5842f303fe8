#pragma once
// Small stubs for the event interfaces of the shell: each records what it receives in a
// shared log under its own name, and may act through a callback. They live in a test's scope,
// which frees them; their count (references()) says who still holds them.
#include <windows.h>
#include <functional>
#include <string>

#include "kzcore.h"
#include "module/com_object.h"
#include "tests/shell/event_log.h"

namespace kztest {

template <class... Interfaces>
class SinkBase : public Interfaces... {
 public:
  SinkBase(EventLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  virtual ~SinkBase() = default;
  const std::string& name() const { return name_; }
  // Called after an event is recorded.
  std::function<void(const char* event)> on_event;

 protected:
  void record(const char* event, long a = 0, long b = 0, long c = 0, long d = 0) { log_.add(name_, event, a, b, c, d); }
  // Records the event, then lets the test act on it.
  HRESULT done(const char* event, long a = 0, long b = 0, long c = 0, long d = 0) {
    record(event, a, b, c, d);
    if (on_event) on_event(event);
    return S_OK;
  }
  EventLog& log_;
  std::string name_;
};

// A listener of window events through the plain interface (as the module's controls are).
class WindowEventLog : public SinkBase<IWindowEvents> {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<WindowEventLog, IWindowEvents>;
  using SinkBase::SinkBase;
  VARIANT_BOOL contains = VARIANT_TRUE;  // the answer to ContainsPoint
  VARIANT_BOOL may_lose_focus = VARIANT_TRUE;
  bool consume_keys = false;  // KeyDown clears the key code
  bool log_contains = false;
  bool log_painting_clip = true;  // Painting records the canvas clip rectangle

  // The four bounds are left as they came, so the sink accepts whatever is proposed.
  STDMETHODIMP BoundsChanging(IWindow*, short*, short*, short*, short*) override { return done("BoundsChanging"); }
  STDMETHODIMP Painting(IWindow*, ICanvas* canvas) override;
  STDMETHODIMP CanLoseFocus(IWindow*, VARIANT_BOOL* ok) override {
    *ok = may_lose_focus;
    return done("CanLoseFocus");
  }
  // The comparison logs true as 1, where the raw VARIANT_TRUE would appear as -1.
  STDMETHODIMP FocusChanged(IWindow*, VARIANT_BOOL got) override { return done("FocusChanged", got != 0); }
  STDMETHODIMP VisibilityChanged(IWindow*, VARIANT_BOOL v) override { return done("VisibilityChanged", v != 0); }
  STDMETHODIMP EnabledStateChanged(IWindow*, VARIANT_BOOL v) override { return done("EnabledStateChanged", v != 0); }
  // Leaves the answer untouched, so the value the caller put there stands.
  STDMETHODIMP CanClose(IWindow*, VARIANT_BOOL*) override { return done("CanClose"); }
  STDMETHODIMP Closing(IWindow*) override { return done("Closing"); }
  STDMETHODIMP PointerDown(IWindow*, short x, short y, LONG state) override { return done("PointerDown", x, y, state); }
  STDMETHODIMP PointerUp(IWindow*, short x, short y, LONG state) override { return done("PointerUp", x, y, state); }
  STDMETHODIMP PointerMove(IWindow*, short x, short y, LONG state) override { return done("PointerMove", x, y, state); }
  STDMETHODIMP CapturedPointerEnter(IWindow*) override { return done("CapturedPointerEnter"); }
  STDMETHODIMP CapturedPointerLeave(IWindow*) override { return done("CapturedPointerLeave"); }
  // The code is recorded before it may be cleared, so the log keeps the real key even when the
  // sink consumes it. The callback runs last, after the caller's variable has changed.
  STDMETHODIMP KeyDown(IWindow*, LONG* code, LONG state) override {
    record("KeyDown", *code, state);
    if (consume_keys) *code = 0;
    if (on_event) on_event("KeyDown");
    return S_OK;
  }
  STDMETHODIMP KeyPress(IWindow*, LONG code, LONG state) override { return done("KeyPress", code, state); }
  STDMETHODIMP KeyUp(IWindow*, LONG code, LONG state) override { return done("KeyUp", code, state); }
  // Answers without calling on_event, and logs only on request, so that hit tests do not crowd the
  // log.
  STDMETHODIMP ContainsPoint(IWindow*, short x, short y, VARIANT_BOOL* contained) override {
    *contained = contains;
    if (log_contains) record("ContainsPoint", x, y);
    return S_OK;
  }
  // Neither rectangle query writes its result or leaves a log entry.
  STDMETHODIMP ContainsRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }
  STDMETHODIMP TouchesRect(IWindow*, short, short, short, short, VARIANT_BOOL*) override { return S_OK; }
};

using WindowSink = kz::Object<WindowEventLog, kz::Freed::ByScope>;

class FrameEventLog : public SinkBase<IFrameEvents2> {
 public:
  static constexpr kz::InterfaceEntry<FrameEventLog> kInterfaces[] = {
      {IID_IUnknown, kz::as<FrameEventLog, IFrameEvents2>},
      {IID_IFrameEvents, kz::as<FrameEventLog, IFrameEvents2>},
      {IID_IFrameEvents2, kz::as<FrameEventLog, IFrameEvents2>}};
  using SinkBase::SinkBase;
  STDMETHODIMP CloseRequest(IFrame*) override { return done("CloseRequest"); }
  STDMETHODIMP FrameFocusChanged(IFrame*, VARIANT_BOOL got) override {
    record("FrameFocusChanged", got != 0);
    if (on_event) on_event(got ? "FrameFocusChanged(true)" : "FrameFocusChanged(false)");
    return S_OK;
  }
};

using FrameSink = kz::Object<FrameEventLog, kz::Freed::ByScope>;

class SystemEventLog : public SinkBase<ISystemEvents2> {
 public:
  static constexpr kz::InterfaceEntry<SystemEventLog> kInterfaces[] = {
      {IID_IUnknown, kz::as<SystemEventLog, ISystemEvents2>},
      {IID_ISystemEvents, kz::as<SystemEventLog, ISystemEvents2>},
      {IID_ISystemEvents2, kz::as<SystemEventLog, ISystemEvents2>}};
  using SinkBase::SinkBase;
  STDMETHODIMP AppMinimized() override { return done("AppMinimized"); }
  STDMETHODIMP AppMaximized() override { return done("AppMaximized"); }
  STDMETHODIMP AppBackground() override { return done("AppBackground"); }
};

using SystemSink = kz::Object<SystemEventLog, kz::Freed::ByScope>;

// An application sink: receives events through IDispatch::Invoke and records the
// member id with the first two integer arguments.
class DispatchEventLog : public SinkBase<IDispatch> {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<DispatchEventLog, IDispatch>;
  using SinkBase::SinkBase;
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

using DispatchSink = kz::Object<DispatchEventLog, kz::Freed::ByScope>;

// Connects sink to the connection point of events on container, for a test that needs the
// cookie itself or must not hold the source (a kz::Subscription holds it until it ends).
HRESULT advise(IUnknown* container, REFIID events, IUnknown* sink, DWORD* cookie);
// Ends the connection that advise made; pass the same container and event interface, with the
// cookie it returned.
HRESULT unadvise(IUnknown* container, REFIID events, DWORD cookie);

// Calls a member of an automation object by name (arguments first to last).
HRESULT call_by_name(IDispatch* object, const WCHAR* name, WORD flags, VARIANT* args, UINT count, VARIANT* result);

}  // namespace kztest
