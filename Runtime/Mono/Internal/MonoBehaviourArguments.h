#pragma once
// How a script behaviour passes one managed argument to a method of one parameter: by the
// parameter's element type, with the few numeric conversions scripts rely on (Invoke and
// StartCoroutine by name with a value).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

// Where a converted value lives for the call: `pointer` is the argument slot (the value's address
// for value types, the reference itself for reference types).
struct MonoBehaviourArgumentSlot
{
    void* pointer = nullptr;
    int32_t int32Value = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
};

// Fills `slot` for a parameter of `parameterType` from `argument` (not null); false when the
// argument has no direct form for that parameter.
bool ConvertArgumentForParameter(ScriptingTypePtr parameterType, ScriptingObjectPtr argument,
                                 MonoBehaviourArgumentSlot& slot);

// A float converted to int32: truncated toward zero, clamped to the int32 range, 0 for NaN.
int32_t ClampedFloatToInt32(double value);
