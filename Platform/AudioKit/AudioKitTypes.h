#pragma once
// The audio kit's plain types: result codes, enumerations, callback signatures and the DSP
// description. Every kit call answers a RESULT, 0 for success; FMOD_ErrorString gives its text.

#include <cstdint>

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
struct CREATESOUNDEXINFO;

using RESULT = int;

// The results callers act on, and the ones the kit itself answers.
enum : RESULT
{
    RESULT_OK = 0,
    RESULT_NO_FREE_CHANNEL = 10,
    RESULT_BAD_FILE = 19,
    RESULT_COULD_NOT_SEEK = 20,
    RESULT_END_OF_FILE = 22,
    RESULT_FILE_NOT_FOUND = 23,
    RESULT_UNSUPPORTED_FORMAT = 25,
    RESULT_ALREADY_INITIALIZED = 31,
    RESULT_NOT_INITIALIZED = 32,
    RESULT_INVALID_FILE_HANDLE = 33,
    RESULT_INVALID_HANDLE = 36,
    RESULT_INVALID_PARAMETER = 37,
    RESULT_INVALID_POSITION = 38,
    RESULT_NOT_ENOUGH_MEMORY = 43,
    RESULT_OUTPUT_FAILED = 47,
    RESULT_SOCKET_ERROR = 51,
    RESULT_NOT_READY = 54,
    RESULT_UNSUPPORTED = 80,
};
constexpr int kResultTextCount = 96;
}
// The kit's text for a result: its own for 0..95, "Unknown error." for anything else.
const char* FMOD_ErrorString(FMOD::RESULT result);
namespace FMOD
{

// Outputs: 0 picks the platform's (one driver), 2 mixes to nothing.
enum : int
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_NOSOUND = 2,
};

// 1..6: mono, stereo, quad, surround (5), 5.1, 7.1; 7: matrix-encoded surround over stereo.
enum : int
{
    SPEAKERMODE_RAW = 0,
    SPEAKERMODE_MONO = 1,
    SPEAKERMODE_STEREO = 2,
    SPEAKERMODE_QUAD = 3,
    SPEAKERMODE_SURROUND = 4,
    SPEAKERMODE_5POINT1 = 5,
    SPEAKERMODE_7POINT1 = 6,
    SPEAKERMODE_SRS5_1_MATRIX = 7,
    SPEAKERMODE_MAX = 8,
};
// The interleaved channel count a speaker mode mixes at; 0 for a mode the kit does not know.
int SpeakerModeChannels(int speakerMode);

enum : int
{
    SOUND_FORMAT_NONE = 0,
    SOUND_FORMAT_PCM8 = 1,
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCM24 = 3,
    SOUND_FORMAT_PCM32 = 4,
    SOUND_FORMAT_PCMFLOAT = 5,
};

enum : int
{
    DSP_RESAMPLER_NOINTERP = 0,
    DSP_RESAMPLER_LINEAR = 1,
    DSP_RESAMPLER_CUBIC = 2,
    DSP_RESAMPLER_SPLINE = 3,
    DSP_RESAMPLER_MAX = 4,
};

// Units the kit makes itself (createDSPByType); any other type answers 80.
enum : int
{
    DSP_TYPE_UNKNOWN = 0,
    DSP_TYPE_MIXER = 1,
    DSP_TYPE_LOWPASS = 3,
    DSP_TYPE_HIGHPASS = 5,
    DSP_TYPE_ECHO = 6,
    DSP_TYPE_DISTORTION = 8,
    DSP_TYPE_CHORUS = 12,
    DSP_TYPE_SFXREVERB = 17,
};

enum : unsigned int
{
    INIT_NORMAL = 0,
    INIT_ENABLE_PROFILE = 0x20,
};

enum : unsigned int
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
    TIMEUNIT_PCMBYTES = 4,
    TIMEUNIT_RAWBYTES = 8,
};

enum : int
{
    SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

// Memory types of the kit's allocations (the allocation callbacks' type argument).
enum : unsigned int
{
    MEMORY_NORMAL = 1,
    MEMORY_STREAM_FILE = 2,
    MEMORY_STREAM_DECODE = 3,
    MEMORY_SAMPLEDATA = 4,
    MEMORY_DSP_BUFFER = 5,
    MEMORY_PLUGIN = 6,
    MEMORY_MIXER = 7,
    MEMORY_TEMP = 8,
    MEMORY_ALL = 0xFFFFFFFFu,
};

struct VECTOR
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

using MEMORY_ALLOCCALLBACK = void* (*)(unsigned int size, unsigned int type, const char* source);
using MEMORY_REALLOCCALLBACK = void* (*)(void* block, unsigned int size, unsigned int type, const char* source);
using MEMORY_FREECALLBACK = void (*)(void* block, unsigned int type, const char* source);

using FILE_OPENCALLBACK = RESULT (*)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                     void** userData);
using FILE_CLOSECALLBACK = RESULT (*)(void* handle, void* userData);
using FILE_READCALLBACK = RESULT (*)(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                     void* userData);
using FILE_SEEKCALLBACK = RESULT (*)(void* handle, unsigned int position, void* userData);
using FILE_ASYNCREADCALLBACK = RESULT (*)(void* info, void* userData);
using FILE_ASYNCCANCELCALLBACK = RESULT (*)(void* handle, void* userData);

using SYSTEM_CALLBACK = RESULT (*)(System* system, int type, void* data1, void* data2);
using CB_3D_ROLLOFFCALLBACK = float (*)(Channel* channel, float distance);

// What a unit's callbacks see: the unit and the slot its creator keeps its own state in.
struct DSP_STATE
{
    DSP* instance = nullptr;
    void* plugindata = nullptr;
};

using DSP_CREATECALLBACK = RESULT (*)(DSP_STATE* state);
using DSP_RELEASECALLBACK = RESULT (*)(DSP_STATE* state);
using DSP_RESETCALLBACK = RESULT (*)(DSP_STATE* state);
// Mixer thread, once per block: inBuffer holds the sum of the unit's inputs and outBuffer starts
// as a copy of it, so a callback that writes nothing passes the signal on.
using DSP_READCALLBACK = RESULT (*)(DSP_STATE* state, float* inBuffer, float* outBuffer, unsigned int length,
                                    int inChannels, int outChannels);
using DSP_SETPOSITIONCALLBACK = RESULT (*)(DSP_STATE* state, unsigned int position);
using DSP_SETPARAMCALLBACK = RESULT (*)(DSP_STATE* state, int index, float value);
using DSP_GETPARAMCALLBACK = RESULT (*)(DSP_STATE* state, int index, float* value, char* valueText);

struct DSP_PARAMETERDESC
{
    float min = 0.0f;
    float max = 0.0f;
    float defaultval = 0.0f;
    char name[16] = {};
    char label[16] = {};
    const char* description = nullptr;
};

struct DSP_DESCRIPTION
{
    char name[32] = {};
    unsigned int version = 0;
    int channels = 0; // 0: the unit works at the mixer's channel count
    DSP_CREATECALLBACK create = nullptr;
    DSP_RELEASECALLBACK release = nullptr;
    DSP_RESETCALLBACK reset = nullptr;
    DSP_READCALLBACK read = nullptr;
    DSP_SETPOSITIONCALLBACK setposition = nullptr;
    int numparameters = 0;
    DSP_PARAMETERDESC* paramdesc = nullptr; // copied at creation
    DSP_SETPARAMCALLBACK setparameter = nullptr;
    DSP_GETPARAMCALLBACK getparameter = nullptr;
    void* userdata = nullptr; // the new unit's user data
};

// Driver capability bits (getDriverCaps); the platform driver reports none.
enum : unsigned int
{
    CAPS_NONE = 0,
};

} // namespace FMOD
