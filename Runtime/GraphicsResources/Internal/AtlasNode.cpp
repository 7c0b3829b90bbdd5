/*
 * Packs rectangles by cutting free leaves in two until one fits closely. Children are created and
 * deleted in pairs, so testing child[0] is enough to recognise an inner node, and inner nodes are
 * not marked taken. The tree owns its nodes, so pointers returned by Insert into a subtree die
 * when it is reset.
 */
#include "Runtime/GraphicsResources/Internal/AtlasNode.h"

#include <new>

namespace
{
int RoundUpToFour(int value)
{
    return (value + 3) & ~3;
}
} // namespace

AtlasNode::~AtlasNode()
{
    Reset();
}

void AtlasNode::Reset()
{
    // Each child destroys its own children first.
    delete child[0];
    delete child[1];
    child[0] = nullptr;
    child[1] = nullptr;
    taken = false;
}

AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool blockAligned)
{
    AtlasNode* node = this;
    for (;;)
    {
        if (node->child[0])
        {
            if (AtlasNode* found = node->child[0]->Insert(w, h, padding, blockAligned))
                return found;
            node = node->child[1];
            continue;
        }
        if (node->taken)
            return nullptr;
        if (node->width - padding + 0.5f < w || node->height - padding + 0.5f < h)
            return nullptr;

        const float dw = node->width - w;
        const float dh = node->height - h;
        // Leftovers too small to be worth a split stay with the leaf, so it can be larger than
        // requested.
        if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (blockAligned && dw < 4.0f && dh < 4.0f))
        {
            node->taken = true;
            return node;
        }

        const float x0 = node->x;
        const float y0 = node->y;
        AtlasNode* first;
        AtlasNode* second;
        // Cuts across the larger leftover. For 30x20 with padding 2 in 64x64, height is cut at 22,
        // then width at 32. Block alignment moves the first cut to 24, leaving a gap.
        if (dw > dh)
        {
            int step = int(w + padding);
            if (blockAligned)
                step = RoundUpToFour(step);
            const float split = x0 + float(step);
            first = new AtlasNode(x0, y0, (x0 + w + padding) - x0, node->height);
            second = new AtlasNode(split, y0, (x0 + node->width) - split, node->height);
        }
        else
        {
            int step = int(h + padding);
            if (blockAligned)
                step = RoundUpToFour(step);
            const float split = y0 + float(step);
            first = new AtlasNode(x0, y0, node->width, (y0 + h + padding) - y0);
            second = new AtlasNode(x0, split, node->width, (y0 + node->height) - split);
        }
        node->child[0] = first;
        node->child[1] = second;
        node = first;
    }
}
