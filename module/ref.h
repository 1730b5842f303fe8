#pragma once
// The one reference holder of the module, its host and its tests: held members and
// results handed out.
#include <windows.h>
#include <unknwn.h>
#include <type_traits>
#include <utility>

namespace kz {

template <class T, class = void>
struct HasInterfaceTable : std::false_type {};
template <class T>
struct HasInterfaceTable<T, std::void_t<decltype(T::kInterfaces)>> : std::true_type {};

// The IUnknown of p. A class of the object kit (module/com_object.h) derives IUnknown
// through several interfaces: the first entry of its interface table names the one.
template <class T>
IUnknown* unknown_of(T* p) {
  if constexpr (HasInterfaceTable<T>::value) {
    return p ? static_cast<IUnknown*>(T::kInterfaces[0].get(p)) : nullptr;
  } else {
    return p;
  }
}

template <class I>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already owns (a result of Create or QueryInterface).
  explicit Ref(I* owned) : p_(owned) {}
  ~Ref() { reset(); }
  Ref(const Ref& other) : p_(other.p_) { add(p_); }
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // A new reference to a borrowed pointer.
  static Ref share(I* borrowed) {
    add(borrowed);
    return Ref(borrowed);
  }
  // Holds borrowed from now on (adding a reference), releasing what was held.
  void assign(I* borrowed) { *this = share(borrowed); }

  // For out-parameters: releases what was held and lets the callee write a new reference.
  I** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const I* other) const { return p_ == other; }
  bool operator!=(const I* other) const { return p_ != other; }

  // Gives up the reference without releasing it (to an out-parameter that takes ownership).
  I* detach() { return std::exchange(p_, nullptr); }
  void reset() {
    if (I* old = std::exchange(p_, nullptr)) unknown_of(old)->Release();
  }

 private:
  static void add(I* p) {
    if (p) unknown_of(p)->AddRef();
  }
  I* p_ = nullptr;
};

// object's interface I (null when object is null or does not answer it).
template <class I>
Ref<I> query(IUnknown* object) {
  void* answer = nullptr;
  if (!object || FAILED(object->QueryInterface(__uuidof(I), &answer))) return {};
  return Ref<I>(static_cast<I*>(answer));
}

// Hands a new reference to a borrowed pointer out through result (null stays null).
template <class I, class Out>
HRESULT copy_out(I* borrowed, Out** result) {
  if (!result) return E_POINTER;
  if (borrowed) unknown_of(borrowed)->AddRef();
  *result = borrowed;
  return S_OK;
}

template <class I, class Out>
HRESULT copy_out(const Ref<I>& held, Out** result) {
  return copy_out(held.get(), result);
}

}  // namespace kz
