#pragma once
// A file manager from a fresh module, run inside its own scratch directory (the
// current directory for the test), with the error reporter published.
#include <windows.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/error_reporter/error_reporter_publication.h"
#include "host/error_reporter/recording_error_reporter.h"
#include "tests/test_host.h"

namespace filetest {

// A BSTR argument, freed after the call.
class Text {
 public:
  explicit Text(const std::wstring& text) : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Text() { SysFreeString(bstr_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  operator BSTR() const { return bstr_; }

 private:
  BSTR bstr_;
};

// Takes a BSTR result and frees it.
std::wstring take(BSTR text);

std::vector<unsigned char> file_bytes(const std::wstring& path);
void write_bytes(const std::wstring& path, const std::vector<unsigned char>& bytes);

class FileManagerTest : public kztest::ModuleTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The scratch directory with a trailing backslash.
  const std::wstring& scratch() const { return scratch_; }
  std::wstring in_scratch(const std::wstring& name) const { return scratch_ + name; }

  kztest::Ref<IFileManager2> files_;
  kzhost::RecordingErrorReporter reporter_;

 private:
  std::wstring scratch_;
  std::wstring previous_directory_;
  kzhost::ErrorReporterPublication* publication_ = nullptr;
};

}  // namespace filetest
