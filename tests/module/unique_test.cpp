// The resource owner frees each value exactly once, whatever path it leaves by, and each
// Win32 owner frees with its own function.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "module/unique.h"

namespace {

std::vector<int> freed;

struct Counted {
  using Type = int;
  static constexpr int none() { return 0; }
  static void free(int value) { freed.push_back(value); }
};
using Owner = kz::Unique<Counted>;

TEST(Unique, FreesEachValueOnceOnEveryPath) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"destroyed", [] { Owner a(1); }, {1}},
      {"holding none", [] { Owner a; }, {}},
      {"moved from",
       [] {
         Owner a(1);
         Owner b(std::move(a));
       },
       {1}},
      {"moved over a held value",
       [] {
         Owner a(1);
         Owner b(2);
         b = std::move(a);
       },
       {2, 1}},
      {"moved onto itself",
       [] {
         Owner a(1);
         Owner& same = a;
         a = std::move(same);
       },
       {1}},
      {"released",
       [] {
         Owner a(1);
         EXPECT_EQ(a.release(), 1);
       },
       {}},
      {"reset to another",
       [] {
         Owner a(1);
         a.reset(2);
       },
       {1, 2}},
      {"written through put",
       [] {
         Owner a(1);
         *a.put() = 2;
         EXPECT_EQ(freed, std::vector<int>{1});
       },
       {1, 2}},
  };
  for (const Case& c : cases) {
    freed.clear();
    c.run();
    EXPECT_EQ(freed, c.expected) << c.name;
  }
}

// Whether a handle still names a live object of its kind.
bool handle_alive(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}
bool gdi_alive(HGDIOBJ object) { return GetObjectType(object) != 0; }

TEST(Unique, Win32OwnersFreeWithTheirOwnFunction) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(event);
  { kz::UniqueHandle owner(event); }
  EXPECT_FALSE(handle_alive(event));

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(memory && bitmap);
  {
    kz::UniqueBitmap bitmap_owner(bitmap);
    kz::UniqueMemoryDc dc_owner(memory);
  }
  EXPECT_FALSE(gdi_alive(bitmap));
  EXPECT_FALSE(gdi_alive(memory));

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  { kz::UniqueRegistryKey owner(key); }
  EXPECT_NE(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST(Unique, WindowDcGoesBackToItsWindow) {
  kz::WindowDc screen(nullptr);
  ASSERT_TRUE(screen);
  kz::WindowDc moved(std::move(screen));
  EXPECT_FALSE(screen);
  EXPECT_EQ(GetObjectType(moved.get()), static_cast<DWORD>(OBJ_DC));
}

}  // namespace
