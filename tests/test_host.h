#pragma once
// What test programs share: COM on the test thread, a reference host with the
// module loaded from beside the test program, and creation by class name.
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

#include "host/runtime/runtime.h"
#include "kzcore.h"
#include "tests/test_process.h"
#include "module/ref.h"

namespace kztest {

class ModuleHost {
 public:
  ModuleHost();
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  kzhost::Runtime* runtime() const { return runtime_; }
  HRESULT status() const { return status_; }
  // The module object as the host sees it (no reference added).
  IKZModule* module() const;

  template <class I>
  HRESULT create(const WCHAR* name, I** result) {
    return runtime_->create_by_name(name, __uuidof(I), reinterpret_cast<void**>(result));
  }

 private:
  kzhost::Runtime* runtime_;
  HRESULT status_;
};

// A fixture whose every test gets a fresh host and module.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_HRESULT_SUCCEEDED(host_.status()); }
  ModuleHost host_;
};

// Tests hold references the way the module does.
using kz::Ref;

}  // namespace kztest
