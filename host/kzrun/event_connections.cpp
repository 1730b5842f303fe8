#include "host/kzrun/event_connections.h"

#include <olectl.h>

#include "host/kzrun/script_event_sink.h"

namespace kzrun {

namespace {

ComPtr<IUnknown> identity_of(IDispatch* object) {
  ComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.GetAddressOf()));
  return identity;
}

// The type library that describes object, where its event interfaces are found.
HRESULT library_of(IDispatch* object, ITypeLib** library) {
  ComPtr<ITypeInfo> info;
  HRESULT hr = object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.GetAddressOf());
  if (FAILED(hr)) return hr;
  if (!info) return E_UNEXPECTED;
  UINT index = 0;
  return info->GetContainingTypeLib(library, &index);
}

}  // namespace

HRESULT EventConnections::connect(IDispatch* object, const std::wstring& prefix) {
  if (!object) return E_POINTER;
  if (!script_) return E_UNEXPECTED;
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.GetAddressOf()));
  if (FAILED(hr)) return hr;
  ComPtr<ITypeLib> library;
  hr = library_of(object, library.GetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IEnumConnectionPoints> points;
  hr = container->EnumConnectionPoints(points.GetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IUnknown> identity = identity_of(object);
  bool connected = false;
  ComPtr<IConnectionPoint> point;
  while (points->Next(1, point.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
    if (SUCCEEDED(connect_point(identity.Get(), library.Get(), point.Get(), prefix))) connected = true;
  }
  return connected ? S_OK : CONNECT_E_CANNOTCONNECT;
}

HRESULT EventConnections::connect_point(IUnknown* identity, ITypeLib* library, IConnectionPoint* point,
                                        const std::wstring& prefix) {
  IID events{};
  HRESULT hr = point->GetConnectionInterface(&events);
  if (FAILED(hr)) return hr;
  ComPtr<ITypeInfo> info;
  hr = library->GetTypeInfoOfGuid(events, info.GetAddressOf());
  if (FAILED(hr)) return hr;  // an interface the library does not describe cannot be named
  ComPtr<IUnknown> sink = make<IUnknown, ScriptEventSink>(script_.Get(), prefix, info.Get(), events);
  if (!sink) return E_OUTOFMEMORY;
  DWORD cookie = 0;
  hr = point->Advise(sink.Get(), &cookie);
  if (FAILED(hr)) return hr;
  connections_.push_back(Connection{identity, point, cookie});
  return S_OK;
}

HRESULT EventConnections::disconnect(IDispatch* object) {
  ComPtr<IUnknown> identity = identity_of(object);
  if (!identity) return E_POINTER;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->identity != identity) {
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
