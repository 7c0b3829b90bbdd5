#pragma once
// A "setList" source: the set-list file the game's set manager reads, generated from a small rule.
//   { "setList": { "file": "XMLs/setlist.xml",            (a path under the data folder)
//                  "sections": { "section": "jungle_",    (each set's "Section": this + two digits)
//                                "numbers": [1, 19], "afterTurn": [1, 7],      (inclusive ranges)
//                                "difficulties": [1, 3, 5] },
//                  "transitions": { "section": "transition_00", "slots": [0, 4] },
//                  "tutorial": { "section": "tutorial_00", "slots": [0, 9] },
//                  "patterns": [ { "collectionTypes": "0,3",                      (optional)
//                                  "content": [ { "item": "collectable_gem_white", "type": 0,
//                                                 "path": "Pickups", "pos": [x, y, z] },
//                                               { "group": [x, y, z], "content": [ ... ] } ] } ] } }
// One set per section number, after-turn slot and difficulty (ID "<section><nn>_t<k>_d<d>"),
// then one per transition slot and one per tutorial slot; set i is filled with pattern
// i modulo the number of patterns. "sections", "transitions" and "tutorial" are each optional.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class JsonValue;

// The file as (path under the data folder, bytes); false (with why) for a malformed rule.
bool MakeSetListFiles(const JsonValue& setList, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                      std::string& why);
