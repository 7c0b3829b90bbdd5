#pragma once
// A "remoteData" source: the files the game's remote-data server serves, for tests that start a
// local server over them (the player never reads them).
//   { "remoteData": { "folder": "RemoteData/brisko-data",   (the server's root, under the data folder)
//                     "game": "brisko", "platform": "ios",
//                     "sets": [ { "name": "config", "type": "json", "text": "{...}" },
//                               { "name": "tweakables", "type": "xml", "text": "<tweakables>...</tweakables>" } ],
//                     "list": { "misc": {...} } } }          (optional: further members of the CRC list)
// Writes <folder>/<game>/<platform>/<name>.json or .xml with each set's text as it stands, and
// "crc.json" there: the list's members with "crcs" naming each set's CRC-32 as a signed number.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class JsonValue;

// The files as (path under the data folder, bytes); false (with why) for a malformed source.
bool MakeRemoteDataFiles(const JsonValue& remoteData, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                         std::string& why);
