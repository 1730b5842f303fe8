#pragma once
// Reference counting and QueryInterface for the runner's own objects, answered
// from the same interface tables as the module's objects.
#include <type_traits>
#include <utility>

#include "module/object.h"
#include "module/ref.h"

namespace kzrun {

// An Impl whose interfaces are not all known in advance adds
// HRESULT query_other_interface(REFIID, void**), asked after the table.
template <class T, class = void>
struct AnswersOtherInterfaces : std::false_type {};
template <class T>
struct AnswersOtherInterfaces<T, std::void_t<decltype(&T::query_other_interface)>> : std::true_type {};

template <class Impl>
class ComObject final : public Impl {
 public:
  template <class... Args>
  explicit ComObject(Args&&... args) : Impl(std::forward<Args>(args)...) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    HRESULT hr = kz::query_table<Impl>(this, Impl::kInterfaces, iid, result);
    if constexpr (AnswersOtherInterfaces<Impl>::value) {
      if (hr == E_NOINTERFACE) hr = this->query_other_interface(iid, result);
    }
    return hr;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
  }

 private:
  ULONG refs_ = 0;
};

// A new object queried for iid; when the query fails the object is freed.
template <class Impl, class... Args>
HRESULT make_object(REFIID iid, void** result, Args&&... args) {
  if (!result) return E_POINTER;
  *result = nullptr;
  auto* object = new (std::nothrow) ComObject<Impl>(std::forward<Args>(args)...);
  if (!object) return E_OUTOFMEMORY;
  object->AddRef();
  HRESULT hr = object->QueryInterface(iid, result);
  object->Release();
  return hr;
}

template <class Interface, class Impl, class... Args>
kz::Ref<Interface> make(Args&&... args) {
  kz::Ref<Interface> result;
  make_object<Impl>(__uuidof(Interface), result.put_void(), std::forward<Args>(args)...);
  return result;
}

}  // namespace kzrun
