#pragma once
// The stored form of a Hash128: type "Hash128", sixteen "UInt8" fields "bytes[0]" .. "bytes[15]".
// In the streamed forms that is the sixteen bytes in index order, never byte-swapped. The one
// definition is the value-type transfers' (instantiated for every backend there): a second one here
// broke the one-definition rule wherever both met, as they do in one batch.

#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
