#pragma once
// Managed arrays turned into engine arrays element by element: the natives that take an array of
// scripted records (the lightmap list) share this. The converter may raise a managed exception;
// the engine array frees itself on the way out, so nothing half-filled reaches the engine.

#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

// A null array leaves `out` empty. Otherwise `out` gets one element per managed element, each
// filled by convert(index, element, out[index]); an element may be null, the converter decides.
template <class T, class Converter>
void ScriptingArrayToDynamicArray(ScriptingArrayPtr array, dynamic_array<T>& out, Converter&& convert)
{
    out.clear();
    if (array == nullptr)
        return;
    const int length = ScriptingArrayLength(array);
    out.resize_initialized(size_t(length), T());
    for (int i = 0; i < length; ++i)
        convert(i, ScriptingArrayGetElement(array, i), out[size_t(i)]);
}
