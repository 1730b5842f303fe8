#pragma once
// Result codes of the stream engine. They are HRESULT values, spelled out here so
// that the engine builds without any Windows header.
#include <cstdint>

namespace kz::streams {

using Status = int32_t;

constexpr Status kOk = 0;
constexpr Status kNotImplemented = static_cast<Status>(0x80004001u);
constexpr Status kNullPointer = static_cast<Status>(0x80004003u);
constexpr Status kOutOfMemory = static_cast<Status>(0x8007000Eu);
constexpr Status kInvalidArgument = static_cast<Status>(0x80070057u);

// A read or write that would pass the end of the stream.
constexpr Status kEndOfStreamError = static_cast<Status>(0x80040406u);
// A write refused by the stream, and any failed string or date-time transfer.
constexpr Status kStreamTransferError = static_cast<Status>(0x800403FCu);
// A file read that delivered fewer bytes than asked.
constexpr Status kStreamReadError = static_cast<Status>(0x800403F2u);

constexpr bool failed(Status status) { return status < 0; }

}  // namespace kz::streams
