#include "module/event_sinks.h"

#include <cstdio>
#include <cwchar>

#include "module/interface_description.h"
#include "module/object.h"

namespace kz {

namespace {

void report_to_standard_error(const IID& events, const WCHAR* name, HRESULT failure) {
  // A GUID as text takes 38 characters and a terminator, so 40 is enough.
  WCHAR iid[40] = {};
  StringFromGUID2(events, iid, 40);
  std::fwprintf(stderr, L"kzcore: event %ls of %ls does not reach scripts (0x%08lX)\n", name, iid,
                static_cast<unsigned long>(failure));
}

EventFaultHandler g_fault_handler = report_to_standard_error;

}  // namespace

EventFaultHandler set_event_fault_handler(EventFaultHandler handler) {
  EventFaultHandler previous = g_fault_handler;
  // One handler serves all event sources, and null brings back the default.
  g_fault_handler = handler ? handler : report_to_standard_error;
  return previous;
}

EventSinks::~EventSinks() = default;

HRESULT EventSinks::advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  Sink entry{next_cookie_, {}, {}};
  // The first interface that answers ends the search, so a sink with the plain one is held only
  // that way and fire_packed passes it over.
  if (FAILED(sink->QueryInterface(plain_iid_, entry.plain.put_void())) &&
      FAILED(sink->QueryInterface(events_iid_, entry.automation.put_void())) &&
      FAILED(sink->QueryInterface(IID_IDispatch, entry.automation.put_void()))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  sinks_.push_back(std::move(entry));
  *cookie = next_cookie_++;
  return S_OK;
}

HRESULT EventSinks::unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->cookie != cookie) continue;
    Sink gone = std::move(*it);
    sinks_.erase(it);  // the sink is released after it has left the list
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

DWORD EventSinks::cookie_of(IUnknown* sink) const {
  Ref<IUnknown> identity;
  // COM promises one IUnknown pointer per object, so comparing these finds a sink that was advised
  // through another of its interfaces. An answer of 0 means not connected.
  if (!sink || FAILED(sink->QueryInterface(IID_IUnknown, identity.put_void()))) return 0;
  for (const Sink& connected : sinks_) {
    IUnknown* held = connected.plain ? connected.plain.get() : static_cast<IUnknown*>(connected.automation.get());
    Ref<IUnknown> other;
    if (SUCCEEDED(held->QueryInterface(IID_IUnknown, other.put_void())) && other.get() == identity.get()) {
      return connected.cookie;
    }
  }
  return 0;
}

// The snapshot holds its own reference to each sink.
EventSinks::Dispatch::Dispatch(EventSinks& sinks) : sinks_(sinks) {
  // A fire from inside a handler keeps the outer snapshot: a sink connected meanwhile waits for
  // the next outermost fire, and one disconnected meanwhile is still called.
  if (sinks_.depth_++ > 0) return;
  sinks_.snapshot_ = sinks_.sinks_;
}

EventSinks::Dispatch::~Dispatch() {
  if (--sinks_.depth_ > 0) return;
  std::vector<Sink> done;
  // Releasing a sink can run its code, so the snapshot is emptied first and the references go when
  // done leaves scope.
  done.swap(sinks_.snapshot_);
}

const EventSinks::Member& EventSinks::member(const WCHAR* name, size_t count) {
  for (const Member& known : members_) {
    if (known.name == name && known.types.size() == count) return known;
  }
  Member found{name, S_OK, DISPID_UNKNOWN, {}};
  const InterfaceDescription* events = description_of(events_iid_);
  const MemberDescription* declared = nullptr;
  MEMBERID id = DISPID_UNKNOWN;
  if (!events) {
    found.status = TYPE_E_CANTLOADLIBRARY;
  } else if (!events->find_id(name, &id)) {
    found.status = DISP_E_UNKNOWNNAME;
  } else if (!(declared = events->find(id, DISPATCH_METHOD))) {
    found.status = DISP_E_MEMBERNOTFOUND;
  } else if (declared->parameters.size() != count) {
    found.status = DISP_E_BADPARAMCOUNT;
  }
  if (SUCCEEDED(found.status)) {
    found.id = id;
    for (const ParameterDescription& param : declared->parameters) found.types.push_back(param.variant_type);
  } else {
    found.types.assign(count, VT_EMPTY);  // remembered, so the fault is reported once
    g_fault_handler(events_iid_, name, found.status);
  }
  members_.push_back(std::move(found));
  return members_.back();
}

const EventSinks::Member& EventSinks::typed(const WCHAR* name, VARIANT* packed, size_t count) {
  const Member& event = member(name, count);
  // For three arguments, types[0] goes to packed[2] and types[2] to packed[0]. Only the type tag
  // is set, without conversion, so the caller must have stored a value of that type.
  for (size_t i = 0; i < count; ++i) {
    // packed is last-to-first, the function description first-to-last.
    packed[count - 1 - i].vt = event.types[i];
  }
  return event;
}

void EventSinks::invoke(IDispatch* sink, const Member& event, VARIANT* packed, size_t count) {
  if (FAILED(event.status)) return;  // reported once, when the event was first fired
  DISPPARAMS params{packed, nullptr, static_cast<UINT>(count), 0};
  // The sink's answer is dropped, so a listener that returns a failure does not keep the event
  // from the rest.
  sink->Invoke(event.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

HRESULT EventSinks::fire_packed(const WCHAR* name, VARIANT* packed, size_t count) {
  Dispatch dispatch(*this);
  const Member& event = typed(name, packed, count);
  for (const Sink& sink : snapshot_) {
    if (sink.automation) invoke(sink.automation.get(), event, packed, count);
  }
  return event.status;
}

}  // namespace kz
