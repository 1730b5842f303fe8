#include "module/event_sinks.h"

#include "module/object.h"
#include "module/type_info.h"

namespace kz {

EventSinks::~EventSinks() {
  for (Sink& sink : sinks_) {
    if (sink.plain) sink.plain->Release();
    if (sink.automation) sink.automation->Release();
  }
}

HRESULT EventSinks::advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  Sink entry{next_cookie_, nullptr, nullptr};
  if (FAILED(sink->QueryInterface(plain_iid_, reinterpret_cast<void**>(&entry.plain))) &&
      FAILED(sink->QueryInterface(events_iid_, reinterpret_cast<void**>(&entry.automation))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&entry.automation)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  sinks_.push_back(entry);
  *cookie = next_cookie_++;
  return S_OK;
}

HRESULT EventSinks::unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->cookie != cookie) continue;
    Sink gone = *it;
    sinks_.erase(it);
    if (gone.plain) gone.plain->Release();
    if (gone.automation) gone.automation->Release();
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

EventSinks::Dispatch::Dispatch(EventSinks& sinks) : sinks_(sinks) {
  if (sinks_.depth_++ > 0) return;
  sinks_.snapshot_ = sinks_.sinks_;
  for (Sink& sink : sinks_.snapshot_) {
    if (sink.plain) sink.plain->AddRef();
    if (sink.automation) sink.automation->AddRef();
  }
}

EventSinks::Dispatch::~Dispatch() {
  if (--sinks_.depth_ > 0) return;
  std::vector<Sink> done;
  done.swap(sinks_.snapshot_);
  for (Sink& sink : done) {
    if (sink.plain) sink.plain->Release();
    if (sink.automation) sink.automation->Release();
  }
}

void EventSinks::invoke(IDispatch* sink, const WCHAR* name, VARIANT* packed, size_t count) {
  ITypeInfo* info = type_info_of(events_iid_);
  if (!info) return;
  MemberTypes member;
  if (SUCCEEDED(member.find(info, name, DISPATCH_METHOD)) && member.desc()->cParams == static_cast<SHORT>(count)) {
    for (size_t i = 0; i < count; ++i) {
      // packed is last-to-first, the function description first-to-last.
      packed[count - 1 - i].vt = member.variant_type(i);
    }
    DISPPARAMS params{packed, nullptr, static_cast<UINT>(count), 0};
    sink->Invoke(member.id(), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  info->Release();
}

}  // namespace kz
