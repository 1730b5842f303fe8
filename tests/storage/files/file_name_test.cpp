// How application file names become paths.
#include <gtest/gtest.h>

#include "storage/files/file_name.h"

namespace {

using kz::resolve_file_name;

// One case: the name as an application gives it, the directory it starts from, and the path that
// must come out.
struct Resolution {
  const wchar_t* name;
  const wchar_t* base;
  const wchar_t* path;
};

TEST(FileName, ResolvesAgainstTheBaseDirectory) {
  // Relative names are appended to the base, a single leading slash keeps only the base's drive,
  // and names with a drive or a server ignore the base. Slashes become backslashes in name and
  // base alike, and a base that ends in a backslash does not get a second one.
  const Resolution cases[] = {
      {L"data/log.txt", L"C:\\work", L"C:\\work\\data\\log.txt"},
      {L"data\\log.txt", L"C:\\work\\", L"C:\\work\\data\\log.txt"},
      {L"\\log.txt", L"D:\\projects\\app", L"D:\\log.txt"},
      {L"/log.txt", L"D:\\projects\\app", L"D:\\log.txt"},
      {L"\\\\server\\share\\log.txt", L"C:\\work", L"\\\\server\\share\\log.txt"},
      {L"//server/share/log.txt", L"C:\\work", L"\\\\server\\share\\log.txt"},
      {L"E:/data/log.txt", L"C:\\work", L"E:\\data\\log.txt"},
      {L"E:\\data\\log.txt", L"C:\\work", L"E:\\data\\log.txt"},
      {L"log.txt", L"C:/work", L"C:\\work\\log.txt"},
      {L"log.txt", L"C:\\", L"C:\\log.txt"},
  };
  for (const Resolution& c : cases) {
    EXPECT_EQ(resolve_file_name(c.name, c.base), c.path) << "name " << testing::PrintToString(std::wstring(c.name))
                                                         << " base " << testing::PrintToString(std::wstring(c.base));
  }
}

}  // namespace
