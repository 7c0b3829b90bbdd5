#pragma once
// The packing tree of the atlas packer: a leaf is free or taken, an inner node has two children.
// Rectangles are in texels.

struct AtlasNode
{
    AtlasNode* child[2] = {nullptr, nullptr};
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool taken = false;

    AtlasNode() = default;
    AtlasNode(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }
    ~AtlasNode();
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // Finds (splitting free leaves as it goes) a leaf for a w x h rectangle and marks it taken;
    // null when none fits. Block-aligned splits land on multiples of 4 texels.
    AtlasNode* Insert(float w, float h, float padding, bool blockAligned);
    // Frees both subtrees and clears the taken flag: one free leaf again.
    void Reset();
};
