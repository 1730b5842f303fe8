/*
 * Walks a private copy of a list, so later changes to the source do not show. The constructor
 * takes a reference for each item and the destructor drops it, while Next takes another for each
 * item it hands out, which the caller must release. The position stays within the list, provided
 * Create is given one that does.
 */
#pragma once
// The COM enumerator shape (Next, Skip, Reset, Clone) over a copied list of items.
// Policy supplies the item type, how a copy takes and drops its references, and the IIDs.
#include <windows.h>
#include <new>
#include <vector>

namespace kz {

template <class Interface, class Policy>
class Enumerator final : public Interface {
 public:
  using Item = typename Policy::Item;

  static HRESULT Create(const std::vector<Item>& items, size_t position, Interface** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    Enumerator* e = new (std::nothrow) Enumerator(items, position);
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *result = e;
    return S_OK;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Policy::iid())) {
      *result = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *result = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
  }

  STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
    // Without fetched, a caller asking for several items could not tell how many arrived; for one
    // item the return code says it.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    while (done < count && position_ < items_.size()) {
      out[done] = items_[position_++];
      Policy::take(out[done]);
      ++done;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    size_t left = items_.size() - position_;
    // With 5 items at position 3, Skip(4) finds 2 left, moves to 5 and answers S_FALSE; Skip(2)
    // also ends at 5 but answers S_OK.
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The clone goes on from the current position, with references of its own.
  STDMETHODIMP Clone(Interface** result) override { return Create(items_, position_, result); }

 private:
  Enumerator(const std::vector<Item>& items, size_t position) : items_(items), position_(position) {
    for (Item& item : items_) Policy::take(item);
  }
  ~Enumerator() {
    for (Item& item : items_) Policy::drop(item);
  }

  std::vector<Item> items_;
  size_t position_;
  ULONG refs_ = 0;
};

}  // namespace kz
