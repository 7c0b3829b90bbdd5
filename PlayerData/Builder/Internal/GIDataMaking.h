#pragma once
// A "giData" source: a level's precomputed realtime-GI files, written by the GI kit's writer.
//   { "giData": { "level": "level1",                       (a plain name: the files go to GI/<level>/)
//                 "systems": [ { "hash": "<32 hex digits>", "guid": "<32 hex digits>",
//                                "outputSize": [w, h], "albedo": 0.8 (optional, 1),
//                                "origin": [x, y, z], "texelSize": s (optional: 0, 1),
//                                "normal": [x, y, z] (optional: up) } ],
//                 "probeSets": [ { "hash": "...", "guid": "...", "probes": n } ] } }
// Each system gives its "iws.neo" (one input sample per output texel on a grid in the x-z plane
// from the origin, each with the normal), "vis", "rsc.neo" (environment resolution 8), "taw", "rnt" and "ecm"; each
// probe set its "rpc.neo".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class JsonValue;

// The files as (path under the data folder, bytes); false (with why) for a malformed source.
bool MakeGIDataFiles(const JsonValue& giData, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                     std::string& why);
