#include "Runtime/PlatformServices/WeakPtrSharedData.h"

// Out of line so that the vtable has one home.
WeakPtrSharedData::~WeakPtrSharedData() = default;
