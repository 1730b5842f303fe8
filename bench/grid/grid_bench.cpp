// Grid speed as ratios in the same run (bench/ratio.h: five runs of each row, the two sides
// interleaved, the median ratio and its range): AddItem of 10,000 rows into a sorted list box,
// through the module and through the table engine alone, against a plain sorted-array insert
// of the same texts and of indices to them; the time a row of sorted AddItem from 4,000 to
// 32,767 rows (the most a grid holds) against that at 1,000; a full repaint of a grid against
// filling the same cells and drawing their texts with plain GDI (FillRect and ExtTextOutW).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "controls/grid/grid_model.h"
#include "tests/test_host.h"

namespace {

std::wstring item(int i, int spread = 10000) {
  wchar_t text[16];
  swprintf(text, 16, L"%05d", static_cast<int>((i * 7919LL) % spread));
  return text;
}

constexpr int kRows = 20, kCols = 5;
constexpr int kMostRows = 32767;  // what a grid's 16-bit row count holds: AddItem refuses the next
constexpr short kCellWidth = 60, kCellHeight = 23;

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    kztest::ModuleHost host;
    kztest::Ref<IShell> shell;
    if (FAILED(host.status()) || FAILED(host.create(L"CShell", shell.put()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    const int count = 10000;
    std::vector<std::wstring> items;
    for (int i = 0; i < count; ++i) items.push_back(item(i));

    // Sorted insertion: each round starts from an empty list.
    auto texts_array = [&] {
      std::vector<std::wstring> sorted;
      for (const std::wstring& s : items) sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), s), s);
    };
    // The same with the array holding only indices of the texts (what moves is 4 bytes).
    auto indices_array = [&] {
      std::vector<int> sorted;
      for (int i = 0; i < count; ++i) {
        auto at = std::upper_bound(sorted.begin(), sorted.end(), i, [&](int a, int b) { return items[a] < items[b]; });
        sorted.insert(at, i);
      }
    };
    auto engine = [&] {
      kz::grid::GridModel model;
      kz::grid::GridModel::Flavour f;
      f.list_box = true;
      model.apply_flavour(f);
      model.set_rows(0);
      model.set_cols(1);
      model.set_sorted(true);
      for (const std::wstring& s : items) model.add_item(kz::grid::Text(s.begin(), s.end()), -1);
    };
    kztest::Ref<IGridBase4> list;
    host.create(L"CGridBase", list.put());
    list->put_Rows(0);
    list->put_Cols(1);
    list->SetFlags(VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE,
                   VARIANT_TRUE);
    list->put_Sorted(VARIANT_TRUE);
    std::vector<BSTR> texts;
    for (const std::wstring& s : items) texts.push_back(SysAllocString(s.c_str()));
    auto module = [&] {
      list->put_Rows(0);
      for (BSTR t : texts) list->AddItem(t, -1);
    };
    std::printf("AddItem of %d rows into a sorted list (one round: all of them)\n", count);
    kzbench::report_ratio("CGridBase.AddItem / sorted array of texts", 1, "grid", module, "array", texts_array);
    kzbench::report_ratio("CGridBase.AddItem / sorted array of indices", 1, "grid", module, "array", indices_array);
    kzbench::report_ratio("table engine / sorted array of texts", 1, "engine", engine, "array", texts_array);
    kzbench::report_ratio("table engine / sorted array of indices", 1, "engine", engine, "array", indices_array);
    for (BSTR t : texts) SysFreeString(t);

    // Growth: microseconds a row of filling an empty sorted list with count rows, the fill
    // repeated until about 65,535 rows were added, so that small lists are timed as long.
    auto per_row = [&](int rows) {
      std::vector<BSTR> added;
      for (int i = 0; i < rows; ++i) added.push_back(SysAllocString(item(i, 100000).c_str()));
      const int repeats = std::max(1, 65535 / rows);
      double seconds = kzbench::seconds(repeats, [&] {
        list->put_Rows(0);
        for (BSTR t : added) list->AddItem(t, -1);
      });
      // A refused row would be timed as a row: the list must hold every one.
      short held = 0;
      list->get_Rows(&held);
      if (held != rows) {
        std::printf("the list took %d of %d rows\n", held, rows);
        std::exit(1);
      }
      list->put_Rows(0);
      for (BSTR t : added) SysFreeString(t);
      return seconds * 1e6 / repeats / rows;
    };
    std::printf("Sorted AddItem, the time a row against that of 1,000 rows\n");
    for (int rows : {4000, 16000, kMostRows}) {
      char name[64];
      std::snprintf(name, sizeof name, "AddItem sorted, %d rows / 1,000 rows", rows);
      kzbench::report_timed_ratio(
          name, "a row", [&] { return per_row(rows); }, "at 1,000", [&] { return per_row(1000); }, "us");
    }

    // A full repaint.
    const short width = kCols * kCellWidth + 2, height = kRows * kCellHeight + 2;
    kztest::Ref<IFrame> frame;
    shell->CreateFrame(0, 0, width + 20, height + 20, VARIANT_TRUE, KZ_BORDERSTYLE_NONE, frame.put());
    kztest::Ref<IWindow> root, tessel;
    frame->get_window(root.put());
    root->CreateChildWindow(0, 0, width, height, VARIANT_TRUE, tessel.put());
    kztest::Ref<IGridBase4> grid;
    host.create(L"CGridBase", grid.put());
    grid->put_Rows(0);
    grid->put_Cols(kCols);
    grid->put_DefaultColWidth(kCellWidth);
    grid->SetFlags(VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE,
                   VARIANT_FALSE);
    grid->put_ScrollBars(0);
    grid->InitWindow(tessel.get());
    for (int r = 0; r < kRows; ++r) {
      std::wstring row;
      for (int c = 0; c < kCols; ++c)
        row += (c ? L"\t" : L"") + std::wstring(L"cell ") + std::to_wstring(r * kCols + c);
      BSTR t = SysAllocString(row.c_str());
      grid->AddItem(t, -1);
      SysFreeString(t);
    }
    kztest::Ref<IImage> image;
    shell->CreateImage(width, height, 32, VARIANT_FALSE, 0, 0, 0, image.put());
    kztest::Ref<ICanvas> canvas;
    image->GetCanvas(canvas.put());
    auto grid_paint = [&] { tessel->Paint(0, 0, width, height, 0, 0, canvas.get()); };

    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB}};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, bitmap);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    SelectObject(memory, font);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    std::vector<std::wstring> cells;
    for (int i = 0; i < kRows * kCols; ++i) cells.push_back(L"cell " + std::to_wstring(i));
    auto gdi_paint = [&] {
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
          RECT cell = {1 + c * kCellWidth, 1 + r * kCellHeight, 1 + (c + 1) * kCellWidth, 1 + (r + 1) * kCellHeight};
          FillRect(memory, &cell, white);
          const std::wstring& t = cells[r * kCols + c];
          ExtTextOutW(memory, cell.left + 2, cell.top + 5, ETO_CLIPPED, &cell, t.c_str(), static_cast<UINT>(t.size()),
                      nullptr);
        }
      }
    };
    std::printf("Full repaint of %d x %d cells\n", kRows, kCols);
    kzbench::report_ratio("CGridBase repaint / GDI fill and ExtTextOutW", 200, "grid", grid_paint, "gdi", gdi_paint);
    DeleteObject(white);
    DeleteObject(font);
    DeleteDC(memory);
    DeleteObject(bitmap);
    shell->DestroyFrame(frame.get());
  }
  CoUninitialize();
  return 0;
}
