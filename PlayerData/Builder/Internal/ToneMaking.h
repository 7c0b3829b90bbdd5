#pragma once
// The sound of an AudioClip source: a 0.5-amplitude sine at 44100 Hz, as a PCM16 WAV file or Ogg
// Vorbis (a fixed stream serial, so equal sources give equal bytes), appended to the serialized
// file's resource file; the clip's format fields and resource range describe it.

#include <cstdint>
#include <string>
#include <vector>

class AudioClip;
class JsonValue;

// make: {"tone": Hz, "seconds": s, "channels": n, "format": "wav" | "ogg"}. False with why set on a
// malformed make.
bool MakeClipTone(AudioClip& clip, const JsonValue& make, const std::string& resourceName,
                  std::vector<uint8_t>& resource, std::string& why);
