#pragma once
// Small stand-ins for what lies outside the module: the development environment's
// extensibility object and the execution context, plus a watcher that reads and
// closes message boxes so that no test waits for a user.
#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <string>
#include <thread>

#include "kzcore.h"
#include "module/com_object.h"

namespace filetest {

// Answers "ActiveVBProject" with itself and "FileName" with the project file given.
class ProjectEnvironment : public IDispatch {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ProjectEnvironment, IDispatch>;
  explicit ProjectEnvironment(std::wstring projectFile) : project_file_(std::move(projectFile)) {}
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** result) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 private:
  std::wstring project_file_;
};

using FakeDevelopmentEnvironment = kz::Object<ProjectEnvironment, kz::Freed::ByScope>;

// Publishes an object's address the way the environment's add-in does, for one scope.
class PublishedEnvironment {
 public:
  explicit PublishedEnvironment(const std::wstring& value);
  ~PublishedEnvironment();
};

// Registers an execution context answering mode for the scope of the object.
class RegisteredExecutionContext {
 public:
  explicit RegisteredExecutionContext(long mode);
  ~RegisteredExecutionContext();
  bool registered() const { return cookie_ != 0; }

 private:
  DWORD cookie_ = 0;
  kz::Ref<IClassFactory> factory_;
};

// Watches, from its own thread, for a box with the given title; reads its text and
// presses OK.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(std::wstring title);
  ~MessageBoxWatcher();
  // Stops watching and tells how many boxes were seen.
  int stop();
  std::wstring text() const { return text_; }

 private:
  void watch();
  std::wstring title_;
  std::wstring text_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> seen_{0};
  std::thread thread_;
};

}  // namespace filetest
