#pragma once
// The start of every logged kit call: the call log's line and an injected result, if any.

#include "Platform/AudioKit/AudioKitControl.h"

#include <cstdio>

namespace FMOD::Internal
{
inline RESULT EnterCall(const char* name)
{
    if (AudioKitControl::IsCallLogEnabled())
        AudioKitControl::LogCall(name, std::string());
    return AudioKitControl::TakeInjectedResult(name);
}

template <class... Args> RESULT EnterCall(const char* name, const char* format, Args... args)
{
    if (AudioKitControl::IsCallLogEnabled())
    {
        char text[256];
        std::snprintf(text, sizeof text, format, args...);
        AudioKitControl::LogCall(name, text);
    }
    return AudioKitControl::TakeInjectedResult(name);
}
} // namespace FMOD::Internal

// Returns an injected result from the calling kit operation.
#define ORVEX_KIT_ENTER(...)                                                                                \
    do                                                                                                      \
    {                                                                                                       \
        if (const ::FMOD::RESULT injected_ = ::FMOD::Internal::EnterCall(__VA_ARGS__))                      \
            return injected_;                                                                               \
    } while (false)

// Only an injected result: for queries that would flood the call log (the mixer thread asks them).
#define ORVEX_KIT_INJECT(name)                                                                              \
    do                                                                                                      \
    {                                                                                                       \
        if (const ::FMOD::RESULT injected_ = ::AudioKitControl::TakeInjectedResult(name))                   \
            return injected_;                                                                               \
    } while (false)
