#include "Runtime/ObjectModel/GlobalCallbacks.h"

namespace
{
// Constant-initialised, so modules may register from their own static constructors.
constinit GlobalCallbacks gGlobalCallbacks;
} // namespace

GlobalCallbacks& GlobalCallbacks::Get()
{
    return gGlobalCallbacks;
}
