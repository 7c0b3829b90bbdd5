#pragma once
// Tone files for kit tests and the benchmark: 0.5-amplitude sines at 44100 Hz as PCM16 WAV or
// Ogg Vorbis (a fixed stream serial, so the bytes are the same every time), and the reference
// decode of Ogg data by libvorbisfile.

#include <vector>

std::vector<unsigned char> MakeToneWav(int frames, int channels, double hz = 440.0);
std::vector<unsigned char> MakeToneOgg(int frames, int channels, double hz = 440.0);
// Interleaved floats; empty when the data is not Ogg Vorbis.
std::vector<float> DecodeOggWithVorbisfile(const std::vector<unsigned char>& bytes, int* channels);
