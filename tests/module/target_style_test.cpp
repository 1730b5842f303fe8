// The display style comes from the execution context when the application runs
// deployed, from the style variable otherwise, and is 100 without a context.
#include <windows.h>
#include <gtest/gtest.h>

#include "module/module.h"
#include "module/style_variable.h"
#include "tests/test_host.h"

namespace {

using kztest::Ref;

using kz::kStyleVariable;

class ExecutionContextServer {
 public:
  ExecutionContextServer() : dll_(LoadLibraryW((kztest::program_folder() + L"kzcontext.dll").c_str())) {}
  ~ExecutionContextServer() {
    if (dll_) FreeLibrary(dll_);
  }
  bool loaded() const { return dll_ != nullptr; }
  HRESULT install(bool installed) {
    return call<HRESULT(__stdcall*)()>(installed ? "DllRegisterServer" : "DllUnregisterServer")();
  }
  void set(long mode, long style) { call<void(__stdcall*)(long, long)>("SetExecutionContext")(mode, style); }

 private:
  template <class Fn>
  Fn call(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll_, name)));
  }
  HMODULE dll_;
};

class TargetStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(server_.loaded());
    runtime_ = kzhost::Runtime::Create();
  }
  void TearDown() override {
    SetEnvironmentVariableW(kStyleVariable, nullptr);
    server_.install(false);
    runtime_->Release();
    CoUninitialize();
  }

  // A fresh module asks again: the style is read once per module.
  long style_of_new_module() {
    Ref<IKZModule> module;
    EXPECT_HRESULT_SUCCEEDED(kz::Module::Create(runtime_, IID_IKZModule, module.put_void()));
    return static_cast<kz::Module*>(module.get())->TargetStyle();
  }

  ExecutionContextServer server_;
  kzhost::Runtime* runtime_ = nullptr;
};

TEST_F(TargetStyleTest, WithoutAContextTheVariableIsNotRead) {
  server_.install(false);
  SetEnvironmentVariableW(kStyleVariable, L"3");
  EXPECT_EQ(style_of_new_module(), 100);
}

TEST_F(TargetStyleTest, TheModeDecidesWhereTheStyleComesFrom) {
  struct Case {
    long mode;
    const WCHAR* variable;  // null: not set
    long expected;
  };
  const Case cases[] = {
      {2, L"3", 300},    {4, nullptr, 300}, {6, L"500", 300},  // deployed: the target's style
      {0, L"3", 3},      {1, L"600", 600},                     // otherwise: the variable
      {0, nullptr, 100}, {5, L"", 100},                        // no variable: the default
      {0, L"7000", 100},                                       // longer than three digits: not read
  };
  ASSERT_HRESULT_SUCCEEDED(server_.install(true));
  for (const Case& c : cases) {
    server_.set(c.mode, 300);
    SetEnvironmentVariableW(kStyleVariable, c.variable);
    EXPECT_EQ(style_of_new_module(), c.expected) << "mode " << c.mode;
  }
}

}  // namespace
