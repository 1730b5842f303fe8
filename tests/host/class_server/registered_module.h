#pragma once
// What the class server's tests share, with no header of the module: the module
// registered in the test prefix by a real regsvr32, programs run as separate
// processes (the system's script host among them), and small files to read.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_process.h"

namespace kztest {

// Standard output and standard error together, without carriage returns.
ProcessResult run_program(const std::wstring& commandLine);

// The 32-bit script host of the system: syswow64 on a 64-bit system, else system32.
std::wstring script_host_path();
ProcessResult run_script_host(const std::wstring& script, const std::vector<std::wstring>& arguments = {});

// "pCOM" set to the registration library of the build, then regsvr32 kzcore.dll;
// regsvr32 /u on destruction (unless unregister() ran already).
class RegisteredModule {
 public:
  RegisteredModule();
  ~RegisteredModule();
  RegisteredModule(const RegisteredModule&) = delete;
  RegisteredModule& operator=(const RegisteredModule&) = delete;

  DWORD register_result() const { return register_result_; }
  DWORD unregister();
  static std::wstring module_path() { return program_folder() + L"kzcore.dll"; }

 private:
  DWORD register_result_ = 1;
  bool registered_ = false;
};

DWORD run_regsvr32(const std::wstring& options, const std::wstring& dll);
void set_registration_library(const std::wstring& path);
void clear_registration_library();

// A fresh folder under the temporary folder, removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

struct TinyRecord {
  int32_t number;    // big-endian at offset 0
  std::string text;  // zero-terminated at offset 4
};
// A record database of type "DATA" and creator "KzTs" named after the file, one record
// each, laid out by hand as the Palm format has it; path without the ".pdb" it is given.
void write_tiny_pdb(const std::wstring& pathWithoutExtension, const std::vector<TinyRecord>& records);
constexpr long kTinyType = 0x44415441;     // "DATA"
constexpr long kTinyCreator = 0x4B7A5473;  // "KzTs"

}  // namespace kztest
