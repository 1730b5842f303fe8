#pragma once
// A PDB manager made through the module, and a private folder for its databases.
#include <windows.h>
#include <oleauto.h>
#include <string>

#include "tests/test_host.h"

namespace pdbtest {

constexpr long kType = 0x44415441;     // "DATA"
constexpr long kCreator = 0x54455354;  // "TEST"

// A BSTR result, freed with the holder.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const WCHAR* text) : text_(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* put() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  BSTR get() const { return text_; }
  std::wstring text() const { return text_ ? std::wstring(text_, SysStringLen(text_)) : L"<null>"; }

 private:
  BSTR text_ = nullptr;
};

// True when the call succeeded and answered True. rtn is taken by reference so
// that it is read after the call, whatever the order of argument evaluation.
inline bool yes(HRESULT hr, const VARIANT_BOOL& rtn) { return SUCCEEDED(hr) && rtn == VARIANT_TRUE; }

class PdbManagerTest : public kztest::ModuleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::wstring path(const WCHAR* name) const { return folder_ + L"\\" + name; }
  // A new database of kType and kCreator, open for reading and writing.
  long create(const WCHAR* name);
  long open(const WCHAR* name, long mode = KZ_PDB_OPEN_MODE_READ_WRITE);
  bool close(long db);
  long last_error(long db);
  long record_count(long db);
  // Defines the schema and starts a new record by it.
  void start_record(long db, const WCHAR* fields);
  void update(long db);
  void make_manager();
  // Puts the test's databases in `folder`, which the test owns, instead of the fixture's own.
  void work_in(const std::wstring& folder);

  kztest::Ref<IPDBManager> manager_;
  // False for a test that works only on databases named from outside.
  bool own_folder_ = true;

 private:
  std::wstring folder_;
};

}  // namespace pdbtest
