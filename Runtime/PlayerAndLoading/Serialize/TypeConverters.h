#pragma once
// Conversions of stored field values whose type name differs from the one the running class asks
// for (an "int" field that became a "float", a "UInt8" that became an "SInt64", ...). Used by the
// converting read; filled by RegisterTypeConverters when the persistent manager starts.

class SafeReadTransfer;

// Reads the stored value at the transfer's current field in the stored width (byte-reversed when
// the data is big-endian), converts it and writes the wanted type's width at destination. Returns 1.
using TypeConverterFunction = int (*)(void* destination, SafeReadTransfer& transfer);

// Registers (or replaces) the conversion from storedTypeName to wantedTypeName. The texts are kept,
// not copied: pass literals.
void RegisterTypeConverter(const char* storedTypeName, const char* wantedTypeName,
                           TypeConverterFunction function);
// The engine's 75 conversions between the integer, bool and floating-point types.
void RegisterTypeConverters();
// Empties the map.
void ClearTypeConverters();
// The registered conversion, or null.
TypeConverterFunction FindTypeConverter(const char* storedTypeName, const char* wantedTypeName);
// How many conversions are registered.
int GetTypeConverterCount();
