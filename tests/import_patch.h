#pragma once
// Points this program's imports of one system function at a stand-in while it lives, so
// that a test makes the system fail a call the way another program or the disk would,
// inside code it links (an engine's own calls go through the same import table).
#include <windows.h>

#include <vector>

namespace kztest {

class ImportPatch {
 public:
  ImportPatch(const char* dll, const char* function, void* stand_in) {
    HMODULE library = GetModuleHandleA(dll);
    original_ = library ? reinterpret_cast<void*>(GetProcAddress(library, function)) : nullptr;
    if (!original_) return;
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    // Matched by address: the loader wrote the resolved function into each slot.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
      for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); slot->u1.Function; ++slot) {
        if (reinterpret_cast<void*>(slot->u1.Function) != original_) continue;
        put(slot, stand_in);
        slots_.push_back(slot);
      }
    }
  }
  ~ImportPatch() {
    for (IMAGE_THUNK_DATA* slot : slots_) put(slot, original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  // False when the program does not import the function: the test would prove nothing.
  bool active() const { return !slots_.empty(); }
  template <class Function>
  Function original() const {
    return reinterpret_cast<Function>(original_);
  }

 private:
  static void put(IMAGE_THUNK_DATA* slot, void* function) {
    DWORD was = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
    slot->u1.Function = reinterpret_cast<decltype(slot->u1.Function)>(function);
    VirtualProtect(slot, sizeof *slot, was, &was);
  }
  void* original_ = nullptr;
  std::vector<IMAGE_THUNK_DATA*> slots_;
};

}  // namespace kztest
