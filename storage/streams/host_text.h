#pragma once
// Host strings to and from the typed format's text, keeping the width.
#include <windows.h>

#include "kzcore.h"
#include "storage/streams/typed_stream_types.h"

namespace kz {

// A missing string is the empty 8-bit text.
HRESULT text_of_host_string(HostString* string, streams::StreamText& text);
HRESULT host_string_of_text(HostRuntime* host, const streams::StreamText& text, HostString** result);

}  // namespace kz
