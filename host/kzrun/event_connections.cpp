#include "host/kzrun/event_connections.h"

#include <olectl.h>

#include "host/kzrun/script_event_sink.h"

namespace kzrun {

namespace {

kz::Ref<IUnknown> identity_of(IDispatch* object) {
  kz::Ref<IUnknown> identity;
  if (object) object->QueryInterface(IID_IUnknown, identity.put_void());
  return identity;
}

// The type library that describes object, where its event interfaces are found.
HRESULT library_of(IDispatch* object, ITypeLib** library) {
  kz::Ref<ITypeInfo> info;
  HRESULT hr = object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put());
  if (FAILED(hr)) return hr;
  if (!info) return E_UNEXPECTED;
  UINT index = 0;
  return info->GetContainingTypeLib(library, &index);
}

}  // namespace

HRESULT EventConnections::connect(IDispatch* object, const std::wstring& prefix) {
  if (!object) return E_POINTER;
  if (!script_) return E_UNEXPECTED;
  kz::Ref<IConnectionPointContainer> container;
  HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (FAILED(hr)) return hr;
  kz::Ref<ITypeLib> library;
  hr = library_of(object, library.put());
  if (FAILED(hr)) return hr;
  kz::Ref<IEnumConnectionPoints> points;
  hr = container->EnumConnectionPoints(points.put());
  if (FAILED(hr)) return hr;
  std::vector<kz::Ref<IConnectionPoint>> found;
  kz::Ref<IConnectionPoint> point;
  while (points->Next(1, point.put(), nullptr) == S_OK) found.push_back(std::move(point));
  // A source with a point for each version of its events lists the newest last, and may
  // take one sink in all: the newest is tried first, so the script hears every event.
  kz::Ref<IUnknown> identity = identity_of(object);
  bool connected = false;
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (SUCCEEDED(connect_point(identity.get(), library.get(), it->get(), prefix))) connected = true;
  }
  return connected ? S_OK : CONNECT_E_CANNOTCONNECT;
}

HRESULT EventConnections::connect_point(IUnknown* identity, ITypeLib* library, IConnectionPoint* point,
                                        const std::wstring& prefix) {
  IID events{};
  HRESULT hr = point->GetConnectionInterface(&events);
  if (FAILED(hr)) return hr;
  kz::Ref<ITypeInfo> info;
  hr = library->GetTypeInfoOfGuid(events, info.put());
  if (FAILED(hr)) return hr;  // an interface the library does not describe cannot be named
  kz::Ref<IUnknown> sink = kz::make_as<IUnknown, ScriptEventSink>(script_.get(), prefix, info.get(), events, outcome_);
  if (!sink) return E_OUTOFMEMORY;
  DWORD cookie = 0;
  hr = point->Advise(sink.get(), &cookie);
  if (FAILED(hr)) return hr;
  connections_.push_back(
      Connection{kz::Ref<IUnknown>::share(identity), kz::Ref<IConnectionPoint>::share(point), cookie});
  return S_OK;
}

HRESULT EventConnections::disconnect(IDispatch* object) {
  kz::Ref<IUnknown> identity = identity_of(object);
  if (!identity) return E_POINTER;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->identity != identity.get()) {
      ++it;
      continue;
    }
    it->point->Unadvise(it->cookie);
    it = connections_.erase(it);
  }
  return S_OK;  // an object that was never connected is left as it is
}

void EventConnections::disconnect_all() {
  // Emptied first, so that a source that calls back while it unadvises sees no stale entry.
  std::vector<Connection> connections;
  connections.swap(connections_);
  for (Connection& c : connections) c.point->Unadvise(c.cookie);
}

}  // namespace kzrun
