/*
 * Supplies the out-of-line part of the sound support. Each kind of user data gets a tag derived
 * from its type text on first request, and three reporters format a line and pass it to
 * ErrorString. The thread check and the loop guard then end the process, while the kit-error line
 * only logs and lets the caller go on.
 */
#include "Runtime/Audio/sound/SoundSupport.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Crc32.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The tag is the CRC of exactly these characters, so editing the text changes the tag that
// receivers compare.
const char* const kSoundInstanceUserDataText =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
const char* const kSoundChannelUserDataText =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

uint32_t SoundInstanceUserDataTag()
{
    static const uint32_t tag = Crc32Compute(kSoundInstanceUserDataText, std::strlen(kSoundInstanceUserDataText));
    return tag;
}

uint32_t SoundChannelUserDataTag()
{
    static const uint32_t tag = Crc32Compute(kSoundChannelUserDataText, std::strlen(kSoundChannelUserDataText));
    return tag;
}

void AssertMainThread(const char* signature)
{
    if (CurrentThreadIsMainThread())
        return;
    char text[512];
    std::snprintf(text, sizeof text, "Function %s may only be called from main thread!", signature);
    ErrorString(text);
    // The process stops here: the reason also goes where a crash report looks.
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

SoundLoopGuard::SoundLoopGuard(const char* file, int line) : m_Start(GetTimeSinceStartup()), m_File(file), m_Line(line)
{
}

void SoundLoopGuard::Check()
{
    // Time counts from construction, so a guard made inside the loop body would restart its limit
    // on every pass. Exactly 15.0 seconds still passes.
    if (GetTimeSinceStartup() - m_Start <= 15.0)
        return;
    char text[512];
    std::snprintf(text, sizeof text, "Stuck in loop at %s line %d", m_File, m_Line);
    PrintConsole("%s\n", text);
    ErrorString(text);
    std::exit(1);
}

void LogSoundKitError(const char* file, int line, const char* call, FMOD::RESULT result)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s(%d) : Error executing %s (%s)", file, line, call, FMOD_ErrorString(result));
    ErrorString(text);
}
