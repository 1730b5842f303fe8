#pragma once
// The database engine's name for the storage formats' byte order.
#include "storage/big_endian.h"
