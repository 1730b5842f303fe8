// The stand-in ExecutionContext as the module meets it: created through COM once
// registered, answering the mode and target style that a test set.
#include <windows.h>
#include <gtest/gtest.h>

#include "kzcore.h"
#include "tests/test_host.h"

namespace kztest {
namespace {

// Loads kzcontext.dll and has it register itself, so the tests reach its object through
// CoCreateInstance and cover the registry entries too. SetUp fills server_ and set_ before a test
// body runs. A test passes a mode and style to the exported setter and reads them back through the
// interfaces.
class ExecutionContextServer : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    server_ = LoadLibraryW((program_folder() + L"kzcontext.dll").c_str());
    ASSERT_TRUE(server_);
    // The signature must match the export: under __stdcall in 32-bit code the callee pops its
    // arguments.
    set_ = reinterpret_cast<void(__stdcall*)(long, long)>(
        reinterpret_cast<void*>(GetProcAddress(server_, "SetExecutionContext")));
    ASSERT_TRUE(set_);
    ASSERT_HRESULT_SUCCEEDED(call("DllRegisterServer"));
  }
  void TearDown() override {
    // TearDown also runs when an assertion ends SetUp early, so server_ may be null here. The
    // entry point needs the library still loaded.
    if (server_) call("DllUnregisterServer");
    CoUninitialize();
    if (server_) FreeLibrary(server_);
  }
  HRESULT call(const char* name) {
    auto entry = reinterpret_cast<HRESULT(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(server_, name)));
    // A missing export becomes a failed HRESULT instead of a call through null.
    return entry ? entry() : E_UNEXPECTED;
  }

  HMODULE server_ = nullptr;
  void(__stdcall* set_)(long, long) = nullptr;
};

TEST_F(ExecutionContextServer, AnswersTheSetModeAndStyle) {
  const long settings[][2] = {{0, 100}, {4, 600}, {6, 800}};
  for (const auto& s : settings) {
    set_(s[0], s[1]);
    Ref<IExecutionContext> context;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ExecutionContext, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IExecutionContext, context.put_void()));
    // No row sets -1, so a getter that succeeds without writing its result is caught.
    long mode = -1;
    long style = -1;
    Ref<IExecutionTarget> target;
    EXPECT_HRESULT_SUCCEEDED(context->GetMode(&mode));
    ASSERT_HRESULT_SUCCEEDED(context->GetTarget(target.put()));
    EXPECT_HRESULT_SUCCEEDED(target->GetStyle(&style));
    EXPECT_EQ(s[0], mode);
    EXPECT_EQ(s[1], style);
  }
}

TEST_F(ExecutionContextServer, UnregisteredIsNotCreatable) {
  ASSERT_HRESULT_SUCCEEDED(call("DllUnregisterServer"));
  Ref<IExecutionContext> context;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_ExecutionContext, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IExecutionContext, context.put_void()));
}

}  // namespace
}  // namespace kztest
