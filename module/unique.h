#pragma once
// The one owner of the module's Win32 resources: handles, GDI objects, DCs, views of
// mappings, registry keys, BSTRs. Each is freed by its owner, never by hand, so every
// exit path frees it once and a moved owner frees nothing.
#include <windows.h>
#include <oleauto.h>

#include <utility>

namespace kz {

// Traits give the owned type, the value that means "none" and how to free the rest.
template <class Traits>
class Unique {
 public:
  using Type = typename Traits::Type;

  Unique() = default;
  // Takes over a value the caller owns (none is allowed).
  explicit Unique(Type owned) : value_(owned) {}
  Unique(Unique&& other) noexcept : value_(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  ~Unique() { reset(); }

  Type get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::none(); }

  // Frees what was held and holds owned from now on.
  void reset(Type owned = Traits::none()) {
    Type old = std::exchange(value_, owned);
    if (old != Traits::none()) Traits::free(old);
  }
  // Gives the value up without freeing it, to a new owner.
  [[nodiscard]] Type release() { return std::exchange(value_, Traits::none()); }
  // For out-parameters: frees what was held and lets the callee write a new value.
  Type* put() {
    reset();
    return &value_;
  }

 private:
  Type value_ = Traits::none();
};

namespace unique_traits {

template <class T>
struct NullIsNone {
  using Type = T;
  static constexpr Type none() { return nullptr; }
};

struct Handle : NullIsNone<HANDLE> {
  static void free(HANDLE h) { CloseHandle(h); }
};
// Files and searches answer INVALID_HANDLE_VALUE, not null, when they fail.
struct CreatedFile {
  using Type = HANDLE;
  static Type none() { return INVALID_HANDLE_VALUE; }
  static void free(HANDLE h) { CloseHandle(h); }
};
struct FindHandle {
  using Type = HANDLE;
  static Type none() { return INVALID_HANDLE_VALUE; }
  static void free(HANDLE h) { FindClose(h); }
};
struct View : NullIsNone<void*> {
  static void free(void* view) { UnmapViewOfFile(view); }
};
template <class H>
struct GdiObject : NullIsNone<H> {
  static void free(H object) { DeleteObject(object); }
};
struct MemoryDc : NullIsNone<HDC> {
  static void free(HDC dc) { DeleteDC(dc); }
};
struct RegistryKey : NullIsNone<HKEY> {
  static void free(HKEY key) { RegCloseKey(key); }
};
struct Library : NullIsNone<HMODULE> {
  static void free(HMODULE library) { FreeLibrary(library); }
};
struct Global : NullIsNone<HGLOBAL> {
  static void free(HGLOBAL block) { GlobalFree(block); }
};
// Blocks the system allocates for the caller with LocalAlloc (security descriptors).
struct Local : NullIsNone<void*> {
  static void free(void* block) { LocalFree(block); }
};
struct Menu : NullIsNone<HMENU> {
  static void free(HMENU menu) { DestroyMenu(menu); }
};
struct Window : NullIsNone<HWND> {
  static void free(HWND window) { DestroyWindow(window); }
};
struct Bstr : NullIsNone<BSTR> {
  static void free(BSTR text) { SysFreeString(text); }
};
// Pages reserved and committed with VirtualAlloc.
struct VirtualMemory : NullIsNone<void*> {
  static void free(void* pages) { VirtualFree(pages, 0, MEM_RELEASE); }
};

}  // namespace unique_traits

using UniqueHandle = Unique<unique_traits::Handle>;
using UniqueFileHandle = Unique<unique_traits::CreatedFile>;
using UniqueFindHandle = Unique<unique_traits::FindHandle>;
using UniqueView = Unique<unique_traits::View>;
template <class H>
using UniqueGdi = Unique<unique_traits::GdiObject<H>>;
using UniqueBitmap = UniqueGdi<HBITMAP>;
using UniqueRegion = UniqueGdi<HRGN>;
using UniqueBrush = UniqueGdi<HBRUSH>;
using UniqueFont = UniqueGdi<HFONT>;
using UniquePen = UniqueGdi<HPEN>;
using UniqueMemoryDc = Unique<unique_traits::MemoryDc>;  // made by CreateCompatibleDC or CreateDC
using UniqueRegistryKey = Unique<unique_traits::RegistryKey>;
using UniqueLibrary = Unique<unique_traits::Library>;
using UniqueGlobal = Unique<unique_traits::Global>;
using UniqueLocal = Unique<unique_traits::Local>;
using UniqueMenu = Unique<unique_traits::Menu>;
using UniqueWindow = Unique<unique_traits::Window>;
using UniqueBstr = Unique<unique_traits::Bstr>;
using UniqueVirtualMemory = Unique<unique_traits::VirtualMemory>;

// A window's DC (or the screen's, for no window) from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  WindowDc() = default;
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(WindowDc&& other) noexcept
      : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    reset();
    window_ = std::exchange(other.window_, nullptr);
    dc_ = std::exchange(other.dc_, nullptr);
    return *this;
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() { reset(); }

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }
  void reset() {
    if (HDC dc = std::exchange(dc_, nullptr)) ReleaseDC(window_, dc);
    window_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
};

// An object selected into a DC for a while: the DC gets back what it held before.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (previous_) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  // False when the object could not be selected (none, or not one this DC can hold).
  explicit operator bool() const { return previous_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A memory DC like another (the screen's for none) with a bitmap selected into it for
// its lifetime; the bitmap stays its owner's and leaves the DC before the DC goes.
class BitmapDc {
 public:
  BitmapDc(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), selection_(dc_.get(), bitmap) {}
  // False when the DC could not be made or the bitmap not selected (it is selected elsewhere).
  bool ok() const { return static_cast<bool>(selection_); }
  HDC get() const { return dc_.get(); }

 private:
  UniqueMemoryDc dc_;
  SelectedObject selection_;  // after the DC: given back before it is deleted
};

}  // namespace kz
