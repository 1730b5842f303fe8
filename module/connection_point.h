#pragma once
// Connection points of a class with events. The points are parts of the object:
// their reference counts go to the object that owns them.
#include <windows.h>
#include <ocidl.h>
#include <initializer_list>
#include <vector>

#include "module/event_sinks.h"

namespace kz {

class ConnectionPoints;

// How many sinks a point takes: controls keep one listener, and a second Advise fails with
// CONNECT_E_ADVISELIMIT. OneAmongPoints counts the sinks of every point the object
// publishes, for a source whose versions of its events share one listener (the grid).
// EachOnce takes any number but a sink (the same object, through any of its interfaces)
// only once: advised again, it keeps its connection and gets its cookie.
enum class SinkLimit { Many, One, OneAmongPoints, EachOnce };

// What FindConnectionPoint knows a point by: its dispinterface, or that and its plain
// interface too, for listeners inside the module that connect through the container.
enum class FoundBy { Events, EventsOrPlain };

class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IConnectionPointContainer* owner, const IID& plain, const IID& events,
                  SinkLimit limit = SinkLimit::Many, FoundBy found_by = FoundBy::Events)
      : owner_(owner), sinks_(plain, events), limit_(limit), found_by_(found_by) {}

  EventSinks& sinks() { return sinks_; }
  bool found_by(REFIID iid) const;

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override { return sinks_.unadvise(cookie); }
  STDMETHODIMP EnumConnections(IEnumConnections** result) override;

 private:
  friend class ConnectionPoints;
  bool full() const;

  IConnectionPointContainer* owner_;
  EventSinks sinks_;
  SinkLimit limit_;
  FoundBy found_by_;
  const ConnectionPoints* group_ = nullptr;  // the container that published the point
};

// IConnectionPointContainer over the points the class lists once in its constructor.
class ConnectionPoints : public IConnectionPointContainer {
 public:
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

  // True when a point of the object holds a sink.
  bool holds_sink() const;

 protected:
  void publish(std::initializer_list<ConnectionPoint*> points);

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace kz
