#pragma once
// Automation dates (days since 30 December 1899, the fraction the time of day)
// to and from the calendar fields of the typed stream format.
#include "storage/streams/stream_status.h"
#include "storage/streams/typed_stream_types.h"

namespace kz::streams {

// Fails with kInvalidArgument outside the years 100 to 9999.
Status date_time_from_automation_date(double date, StreamDateTime& value);
double automation_date_from_date_time(const StreamDateTime& value);

}  // namespace kz::streams
