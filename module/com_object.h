#pragma once
// The one IUnknown of every COM object of the module, its host and its tests: a class lists
// its interfaces in a static table (the first entry answers IID_IUnknown) and is made as
// Object<Class>, which answers QueryInterface from the table and keeps the plain count.
//
//   class Relay : public ITimerEvents {
//    public:
//     static constexpr InterfaceEntry<Relay> kInterfaces[] = {
//         {IID_IUnknown, as<Relay, ITimerEvents>}, {IID_ITimerEvents, as<Relay, ITimerEvents>}};
//     ...
//   };
//   Ref<Relay> relay = make_self<Relay>(args...);   // null when memory ran out
//
// A class whose interfaces are not all known in advance adds
// HRESULT query_other_interface(REFIID, void**), asked after the table.
#include <windows.h>
#include <unknwn.h>
#include <climits>
#include <new>
#include <type_traits>
#include <utility>

#include "module/ref.h"

namespace kz {

template <class T>
struct InterfaceEntry {
  const IID& iid;
  void* (*get)(T* self);
};

template <class T, class I>
void* as(T* self) {
  return static_cast<I*>(self);
}

// The table of a class that answers one interface, and IUnknown with it:
//   static constexpr auto& kInterfaces = only_interface<Relay, ITimerEvents>;
template <class T, class I>
constexpr InterfaceEntry<T> only_interface[] = {{IID_IUnknown, as<T, I>}, {__uuidof(I), as<T, I>}};

template <class T, size_t N>
HRESULT query_table(T* self, const InterfaceEntry<T> (&table)[N], REFIID iid, void** result) {
  if (!result) return E_POINTER;
  for (const InterfaceEntry<T>& entry : table) {
    if (IsEqualIID(entry.iid, iid)) {
      *result = entry.get(self);
      static_cast<IUnknown*>(*result)->AddRef();
      return S_OK;
    }
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

template <class T, class = void>
struct AnswersOtherInterfaces : std::false_type {};
template <class T>
struct AnswersOtherInterfaces<T, std::void_t<decltype(&T::query_other_interface)>> : std::true_type {};

// Who frees an object whose count reaches 0: the count itself (objects made with make_self),
// or the scope that holds it (a test's fake on the stack, which the count only observes).
enum class Freed { AtZero, ByScope };

template <class Impl, Freed kFreed = Freed::AtZero>
class Object final : public Impl {
 public:
  template <class... Args>
  explicit Object(Args&&... args) : Impl(std::forward<Args>(args)...) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    HRESULT hr = query_table<Impl>(this, Impl::kInterfaces, iid, result);
    if constexpr (AnswersOtherInterfaces<Impl>::value) {
      if (hr == E_NOINTERFACE) hr = this->query_other_interface(iid, result);
    }
    return hr;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = --refs_;
    if (refs == 0 && kFreed == Freed::AtZero) {
      // Parked, so that a Release through this class while the object is destroyed cannot
      // free it twice. Through the object's interfaces nothing may reach it meanwhile: their
      // IUnknown is this class's, gone before Impl's destructor runs.
      refs_ = ULONG_MAX / 2;
      delete this;
    }
    return refs;
  }
  ULONG references() const { return refs_; }
  IUnknown* unknown() { return static_cast<IUnknown*>(Impl::kInterfaces[0].get(this)); }

 private:
  ULONG refs_ = 0;
};

// A new object with one reference, or null when memory ran out.
template <class Impl, class... Args>
Ref<Impl> make_self(Args&&... args) {
  auto* object = new (std::nothrow) Object<Impl>(std::forward<Args>(args)...);
  if (object) object->AddRef();
  return Ref<Impl>(object);
}

// A new object queried for iid; a failed query frees it.
template <class Impl, class... Args>
HRESULT make_queried(REFIID iid, void** result, Args&&... args) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<Impl> made = make_self<Impl>(std::forward<Args>(args)...);
  if (!made) return E_OUTOFMEMORY;
  return unknown_of(made.get())->QueryInterface(iid, result);
}

// A new object as its interface Interface (null when it could not be made or does not answer it).
template <class Interface, class Impl, class... Args>
Ref<Interface> make_as(Args&&... args) {
  Ref<Interface> result;
  make_queried<Impl>(__uuidof(Interface), result.put_void(), std::forward<Args>(args)...);
  return result;
}

}  // namespace kz
