#pragma once
// The listeners of one event interface and the snapshot rule of delivery: the
// outermost dispatch copies the list (holding a reference to each sink), nested
// dispatches reuse that copy, and the copy is dropped when the outermost ends.
// Sinks added or removed during a dispatch take effect with the next one.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <deque>
#include <string>
#include <vector>

#include "module/ref.h"

// Names an event once: KZ_EVENT(IWindowEvents, PointerDown) gives the member's name and
// its plain method, as EventSinks::fire takes them. The name finds the member id in the
// type library's event interface the first time the event fires.
#define KZ_EVENT(Interface, Member) L"" #Member, &Interface::Member

namespace kz {

// Called when an event cannot reach application sinks because the type library does not
// describe it as fired (no member of that name, another argument count): a fault of the
// module, reported with the event interface, the name and the failure. The default
// handler writes one line to the standard error stream.
using EventFaultHandler = void (*)(const IID& events, const WCHAR* name, HRESULT failure);
EventFaultHandler set_event_fault_handler(EventFaultHandler handler);

class EventSinks {
 public:
  // plain: the module's own event interface; events: its automation form (a dispinterface).
  EventSinks(const IID& plain, const IID& events) : plain_iid_(plain), events_iid_(events) {}
  ~EventSinks();
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  HRESULT advise(IUnknown* sink, DWORD* cookie);
  HRESULT unadvise(DWORD cookie);
  // The cookie of sink's connection (compared by object identity), or 0.
  DWORD cookie_of(IUnknown* sink) const;
  bool empty() const { return sinks_.empty(); }
  const IID& plain_iid() const { return plain_iid_; }
  const IID& events_iid() const { return events_iid_; }

  struct Sink {
    DWORD cookie;
    Ref<IUnknown> plain;        // the plain event interface, for sinks inside the module
    Ref<IDispatch> automation;  // for application sinks
  };
  const std::vector<Sink>& sinks() const { return sinks_; }

  // Calls the plain method on internal sinks and Invoke with the event's member id on
  // application sinks. Arguments pass by the event's declared types; pointer arguments
  // pass by reference, so what a sink writes reaches the caller. The result is the
  // fault of an event the type library does not describe (internal sinks still get it).
  template <class Plain, class... Params, class... Args>
  HRESULT fire(const WCHAR* name, HRESULT (STDMETHODCALLTYPE Plain::*method)(Params...), Args... args) {
    static_assert(sizeof...(Params) == sizeof...(Args), "an event takes each of its parameters");
    Dispatch dispatch(*this);
    VARIANT packed[sizeof...(Args) > 0 ? sizeof...(Args) : 1];
    pack_all(packed, sizeof...(Args), args...);
    const Member& event = typed(name, packed, sizeof...(Args));
    for (const Sink& sink : snapshot_) {
      if (sink.plain) {
        (static_cast<Plain*>(sink.plain.get())->*method)(static_cast<Params>(args)...);
      } else {
        invoke(sink.automation.get(), event, packed, sizeof...(Args));
      }
    }
    return event.status;
  }

  // The application sinks' part of fire, for arguments already packed (last to first,
  // values in place); their variant types come from the type library.
  HRESULT fire_packed(const WCHAR* name, VARIANT* packed, size_t count);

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
  static void pack(VARIANT& v, T* value) {
    v.byref = const_cast<void*>(static_cast<const void*>(value));
  }
  template <class T>
  static void pack(VARIANT& v, T value) {
    v.llVal = static_cast<LONGLONG>(value);
  }
  // Positional arguments go last to first.
  static void pack_all(VARIANT*, size_t) {}
  template <class First, class... Rest>
  static void pack_all(VARIANT* packed, size_t count, First first, Rest... rest) {
    VARIANT& v = packed[count - 1];
    VariantInit(&v);
    pack(v, first);
    pack_all(packed, count - 1, rest...);
  }
  // What the type library says about one event, found once.
  struct Member {
    std::wstring name;
    HRESULT status;  // S_OK, or why application sinks cannot get the event
    MEMBERID id;
    std::vector<VARTYPE> types;  // first to last
  };
  const Member& member(const WCHAR* name, size_t count);
  // The event's member, with the variant types of packed set from it.
  const Member& typed(const WCHAR* name, VARIANT* packed, size_t count);
  static void invoke(IDispatch* sink, const Member& event, VARIANT* packed, size_t count);

  const IID& plain_iid_;
  const IID& events_iid_;
  std::vector<Sink> sinks_;
  std::vector<Sink> snapshot_;
  std::deque<Member> members_;  // grows during nested dispatches: references stay valid
  int depth_ = 0;
  DWORD next_cookie_ = 1;  // 0 is never a valid cookie
};

}  // namespace kz
