#pragma once
// Writes "OCK2" blobs from a description of cells, static objects and portals (the player-data
// builder's occlusion source, and test fixtures).

#include "Platform/OcclusionKit/OcclusionKit.h"

#include <string>
#include <vector>

struct OckCellSource
{
    OckBox box;
    // The cells that may be seen from this one. Every cell sees itself.
    bool seesAllCells = true;
    std::vector<int> visibleCells;
};

struct OckObjectSource
{
    int index = 0; // the caller's number for the object (its place in the scene's renderer list)
    OckBox box;
    // The cells the object lies in; empty: every cell its box touches.
    std::vector<int> cells;
};

struct OckPortalSource
{
    int userNumber = 0;
    int cellA = 0;
    int cellB = 0;
};

struct OckSource
{
    // Without bounds, the union of every cell and object box.
    bool hasBounds = false;
    OckBox bounds;
    std::vector<OckCellSource> cells;
    std::vector<OckObjectSource> objects;
    std::vector<OckPortalSource> portals;
};

// False with a message naming the offending entry when the source is inconsistent (a cell number
// out of range, an inverted or non-finite box, a portal joining a cell to itself).
bool OckWriteData(const OckSource& source, std::vector<uint8_t>& blob, std::string& error);
