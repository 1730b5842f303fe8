// The README's list of classes, as a user reads it, against what the module registers
// and creates through the host: a class built or dropped without the list following fails here.
#include <windows.h>
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "tests/test_host.h"

namespace kztest {
namespace {

constexpr char kHeading[] = "## Classes in this build";

// Rows "| `CName` | yes |" or "| `CName` | not yet |" under the heading, up to the next one.
bool read_readme_list(std::map<std::wstring, bool>* built) {
  char source[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("KZ_SOURCE_DIR", source, MAX_PATH)) return false;
  std::ifstream in(std::string("Z:") + source + "/README.md");
  std::string line;
  bool inside = false;
  const std::regex row(R"(^\|\s*`(\w+)`\s*\|\s*(yes|not yet)\s*\|)");
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inside = line.rfind(kHeading, 0) == 0;
    std::smatch m;
    if (inside && std::regex_search(line, m, row)) {
      std::string name = m[1];
      (*built)[std::wstring(name.begin(), name.end())] = m[2] == "yes";
    }
  }
  return true;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ClassList, ReadmeSaysWhatTheModuleCreates) {
  std::map<std::wstring, bool> listed;
  ASSERT_TRUE(read_readme_list(&listed)) << "KZ_SOURCE_DIR is not set";
  ASSERT_FALSE(listed.empty()) << "README.md has no rows under \"" << kHeading << "\"";
  ModuleHost host;
  ASSERT_HRESULT_SUCCEEDED(host.status());
  std::map<std::wstring, bool> registered;
  for (const kzhost::Runtime::RegisteredClass& c : host.runtime()->classes()) {
    IUnknown* object = nullptr;
    HRESULT hr = host.create(c.name.c_str(), &object);
    if (object) object->Release();
    EXPECT_TRUE(SUCCEEDED(hr) || hr == CLASS_E_CLASSNOTAVAILABLE)
        << narrow(c.name) << " fails with something other than \"not available\": 0x" << std::hex << hr;
    registered[c.name] = SUCCEEDED(hr);
  }
  for (const auto& [name, built] : registered) {
    auto row = listed.find(name);
    if (row == listed.end()) {
      ADD_FAILURE() << narrow(name) << " is registered but missing from README.md's list";
    } else {
      EXPECT_EQ(built, row->second) << "README.md says " << narrow(name) << (row->second ? " is" : " is not yet")
                                    << " built; update its row";
    }
  }
  for (const auto& [name, built] : listed) {
    EXPECT_TRUE(registered.count(name)) << "README.md lists " << narrow(name) << ", which the module does not register";
  }
}

}  // namespace
}  // namespace kztest
