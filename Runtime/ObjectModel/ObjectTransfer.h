#pragma once
// For .cpp files that implement a class's transfer entries (ORVEX_IMPLEMENT_TRANSFER): the
// backends and the "Base" field helpers the entries share.

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"

// Opens the field "Base" whose type name is the class name.
void BeginObjectTypeTreeField(TypeTreeTransfer& transfer, const Object* object, const char* className);
void EndObjectTypeTreeField(TypeTreeTransfer& transfer);
// 0: no stored "Base" of that class name (nothing opened); 1: same type; -1: another type (the
// converter, possibly null, is filled in).
int BeginObjectSafeReadField(SafeReadTransfer& transfer, const char* className, TypeConverterFunction* converter);
void EndObjectSafeReadField(SafeReadTransfer& transfer);
