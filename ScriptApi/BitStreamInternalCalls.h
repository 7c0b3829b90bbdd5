#pragma once
// The natives of OrvexEngine.BitStream over the scripting bridge's network state packer. Each
// raises System.NullReferenceException when the stream has no packer (used outside
// OnSerializeNetworkView).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

void RegisterBitStreamInternalCalls();

bool BitStream_get_isReading(ScriptingObjectPtr self);
bool BitStream_get_isWriting(ScriptingObjectPtr self);
void BitStream_Serializeb(ScriptingObjectPtr self, bool& value);
void BitStream_Serializec(ScriptingObjectPtr self, char16_t& value);
void BitStream_Serializei(ScriptingObjectPtr self, int32_t& value);
void BitStream_Serializef(ScriptingObjectPtr self, float& value, float maxDelta);
// x, y, z then w, each against its own delta.
void BitStream_Serializev(ScriptingObjectPtr self, float* value, float maxDelta);
void BitStream_Serializeq(ScriptingObjectPtr self, float* value, float maxDelta);
// The view ID's three words (level prefix, number, type).
void BitStream_Serializen(ScriptingObjectPtr self, uint32_t* value);
