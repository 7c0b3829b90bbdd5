#pragma once
// One event of a clip: at its time the named function is called with one of its parameters.

#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>

class Object;

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
