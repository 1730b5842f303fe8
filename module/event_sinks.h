#pragma once
// The listeners of one event interface and the snapshot rule of delivery: the
// outermost dispatch copies the list (holding a reference to each sink), nested
// dispatches reuse that copy, and the copy is dropped when the outermost ends.
// Sinks added or removed during a dispatch take effect with the next one.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <vector>

// Names an event once: KZ_EVENT(IWindowEvents, PointerDown) gives the member's name and
// its plain method, as EventSinks::fire takes them.
#define KZ_EVENT(Interface, Member) L"" #Member, &Interface::Member

namespace kz {

class EventSinks {
 public:
  // plain: the module's own event interface; events: its automation form (a dispinterface).
  EventSinks(const IID& plain, const IID& events) : plain_iid_(plain), events_iid_(events) {}
  ~EventSinks();
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  HRESULT advise(IUnknown* sink, DWORD* cookie);
  HRESULT unadvise(DWORD cookie);
  bool empty() const { return sinks_.empty(); }
  const IID& events_iid() const { return events_iid_; }

  struct Sink {
    DWORD cookie;
    IUnknown* plain;       // the plain event interface, for sinks inside the module
    IDispatch* automation; // for application sinks
  };
  const std::vector<Sink>& sinks() const { return sinks_; }

  // Calls the plain method on internal sinks and Invoke with the event's member id on
  // application sinks. Arguments pass by the event's declared types; pointer arguments
  // pass by reference, so what a sink writes reaches the caller.
  template <class Plain, class... Params, class... Args>
  void fire(const WCHAR* name, HRESULT (STDMETHODCALLTYPE Plain::*method)(Params...), Args... args) {
    Dispatch dispatch(*this);
    VARIANT packed[sizeof...(Args) > 0 ? sizeof...(Args) : 1];
    pack_all(packed, sizeof...(Args), args...);
    for (const Sink& sink : snapshot_) {
      if (sink.plain) {
        (static_cast<Plain*>(sink.plain)->*method)(static_cast<Params>(args)...);
      } else {
        invoke(sink.automation, name, packed, sizeof...(Args));
      }
    }
  }

 private:
  // Keeps the snapshot for the outermost dispatch.
  class Dispatch {
   public:
    explicit Dispatch(EventSinks& sinks);
    ~Dispatch();
   private:
    EventSinks& sinks_;
  };

  static void pack(VARIANT& v, double value) { v.dblVal = value; }
  static void pack(VARIANT& v, float value) { v.fltVal = value; }
  static void pack(VARIANT& v, CY value) { v.cyVal = value; }
  template <class T>
  static void pack(VARIANT& v, T* value) { v.byref = const_cast<void*>(static_cast<const void*>(value)); }
  template <class T>
  static void pack(VARIANT& v, T value) { v.llVal = static_cast<LONGLONG>(value); }
  // Positional arguments go last to first.
  static void pack_all(VARIANT*, size_t) {}
  template <class First, class... Rest>
  static void pack_all(VARIANT* packed, size_t count, First first, Rest... rest) {
    VARIANT& v = packed[count - 1];
    VariantInit(&v);
    pack(v, first);
    pack_all(packed, count - 1, rest...);
  }
  void invoke(IDispatch* sink, const WCHAR* name, VARIANT* packed, size_t count);

  const IID& plain_iid_;
  const IID& events_iid_;
  std::vector<Sink> sinks_;
  std::vector<Sink> snapshot_;
  int depth_ = 0;
  DWORD next_cookie_ = 1;  // 0 is never a valid cookie
};

}  // namespace kz
