#pragma once
// Lines to the standard streams, written at once (no buffering), so that output
// and a crash or a hang show in the right order.
#include <string>

namespace kzrun {

void write_output_line(const std::wstring& text);
void write_error_line(const std::wstring& text);
// "0x8002000B"
std::wstring hresult_text(long hr);

}  // namespace kzrun
