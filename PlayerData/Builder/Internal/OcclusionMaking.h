#pragma once
// The occlusion data of a SceneSettings source ("make": {"occlusion": {...}}): cells, static
// objects and portals written as an "OCK2" blob by the occlusion kit's writer into "m_PVSData".

#include <cstdint>
#include <string>
#include <vector>

class JsonValue;

// occlusion: {"bounds": box (optional), "cells": [{"center", "size", "visible": [cells] (optional:
// every cell)}], "objects": [{"renderer": k, "center", "size", "cells": [c...] (optional: the cells
// the box touches)}], "portals": [{"portal": p, "cells": [a, b]}]}, a box being "center": [x, y, z]
// and "size": [x, y, z]. `renderer` indexes "m_PVSObjectsArray", `portal` "m_PVSPortalsArray";
// a portal's user number is the object array's length plus p. False (with why) for anything else.
bool MakeOcclusionBlob(const JsonValue& occlusion, size_t objectArrayLength, std::vector<uint8_t>& blob,
                       std::string& why);

// The source's fields with "m_PVSData" made from `make` ({"occlusion": {...}}); the fields must not
// give "m_PVSData" themselves.
bool MakeSceneSettingsFields(const JsonValue& make, const JsonValue* fields, JsonValue& out,
                             std::string& why);
