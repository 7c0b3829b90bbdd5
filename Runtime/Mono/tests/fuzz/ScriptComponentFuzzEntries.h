#pragma once
// The script component fuzz entry: a serialized file whose behaviours carry the data of a script
// class with every field kind (numbers, string, enums, lists, a nested class and a list of it, the
// ten built-in value types, the native-backed classes, object references). Shared by the libFuzzer
// program and by the GoogleTest that replays the committed corpus in the normal test build.
//
// Input: one selector byte, then a whole serialized file.
//   bit 0: large cache blocks (7168 bytes) rather than 64-byte ones that every field crosses.
// Every behaviour of the file is read into a behaviour bound to the fuzz script (the converting
// read when the file keeps type trees, else the stream read in the file's byte order); what it
// read is then written, described and remapped through the other command lists.

#include <cstddef>
#include <cstdint>
#include <vector>

// Path IDs the seed file gives the script asset and the referenced object; the fuzz entry's
// reference mapping knows only these two.
constexpr int64_t kScriptComponentFuzzScriptPathID = 2;
constexpr int64_t kScriptComponentFuzzTargetPathID = 3;

// Starts what the entry needs once: the main-thread allocators and the managed runtime when
// `startRuntime` is set (the test program starts them itself), the engine's and the scripting
// API's classes, the converters, the fuzz script's class, its script asset and a loaded script
// manager. Idempotent; silences the console when asked.
void InitializeScriptComponentFuzzing(bool startRuntime, bool quietConsole);

int FuzzScriptComponentOneInput(const uint8_t* data, size_t size);

// The stream bytes of one behaviour bound to the fuzz script with every field filled in (for the
// seeds), written through the command lists, and its type tree.
class TypeTree;
std::vector<uint8_t> ScriptComponentFuzzSeedBehaviour(TypeTree& outTree);
