#pragma once
// The COM enumerator shape (Next, Skip, Reset, Clone) over a copied list of items.
// Policy supplies the item type, how a copy takes and drops its references, and the IID.
#include <windows.h>
#include <vector>

#include "module/com_object.h"

namespace kz {

template <class Interface, class Policy>
class Enumerator : public Interface {
 public:
  using Item = typename Policy::Item;
  static constexpr InterfaceEntry<Enumerator> kInterfaces[] = {{IID_IUnknown, as<Enumerator, Interface>},
                                                               {Policy::kIid, as<Enumerator, Interface>}};

  static HRESULT Create(const std::vector<Item>& items, size_t position, Interface** result) {
    if (!result) return E_POINTER;
    Ref<Enumerator> made = make_self<Enumerator>(items, position);
    *result = made.detach();
    return *result ? S_OK : E_OUTOFMEMORY;
  }

  Enumerator(const std::vector<Item>& items, size_t position) : items_(items), position_(position) {
    for (Item& item : items_) Policy::take(item);
  }
  virtual ~Enumerator() {
    for (Item& item : items_) Policy::drop(item);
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
  std::vector<Item> items_;
  size_t position_;
};

}  // namespace kz
