// What the module adds to a script's call (bench/ratio.h: five runs, the two sides interleaved):
// a call as script engines make it, the member's id by name and then Invoke with the
// arguments as variants (variables by reference), against the same call through the vtable.
// bench/script/call_path.vbs measures whole script calls through the runner.
#include <windows.h>

#include <cstdio>

#include "bench/ratio.h"
#include "graphics/factory/image_factory_internal.h"
#include "tests/script_variables.h"
#include "tests/test_host.h"

namespace {

DISPID id_of(IDispatch* object, const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    kztest::ModuleHost host;
    kz::Ref<kz::IImageFactoryInternal> factory;
    kz::Ref<IImage> image;
    kz::Ref<ICanvas> canvas;
    if (FAILED(host.status()) || FAILED(host.create(L"CImageFactory", factory.put())) ||
        FAILED(factory->CreateImage(64, 64, 24, 0, 0, 0, 0, image.put())) || FAILED(image->GetCanvas(canvas.put()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    IDispatch* object = canvas.get();
    kztest::ScriptVariables<4> variables(2);
    const int rounds = 30000;
    short width = 0;
    kzbench::report_ratio(
        "canvas.Width", rounds, "invoke",
        [&] {
          VARIANT result;
          VariantInit(&result);
          DISPPARAMS none{nullptr, nullptr, 0, 0};
          object->Invoke(id_of(object, L"Width"), IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result,
                         nullptr, nullptr);
        },
        "vtable", [&] { canvas->get_Width(&width); });
    auto draw = [&](VARIANT* arguments) {
      DISPPARAMS params{arguments, nullptr, 4, 0};
      object->Invoke(id_of(object, L"DrawRectangle"), IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    };
    auto draw_directly = [&] { canvas->DrawRectangle(5, 4, 3, 2); };
    kzbench::report_ratio(
        "DrawRectangle, four variables by reference", rounds, "invoke", [&] { draw(variables.references); }, "vtable",
        draw_directly);
    kzbench::report_ratio(
        "DrawRectangle, four values", rounds, "invoke", [&] { draw(variables.values); }, "vtable", draw_directly);
    kzbench::report_ratio(
        "Pixel(x, y) = colour", rounds, "invoke",
        [&] {
          DISPID put = DISPID_PROPERTYPUT;
          VARIANT arguments[3] = {variables.values[0], variables.values[1], variables.values[2]};
          DISPPARAMS params{arguments, &put, 3, 1};
          object->Invoke(id_of(object, L"Pixel"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                         nullptr);
        },
        "vtable", [&] { canvas->put_Pixel(3, 4, 2); });
  }
  CoUninitialize();
  return 0;
}
