#pragma once
// The blend trees a state plays: nodes whose leaves are clips and whose inner nodes weight their
// children by one or two parameters or by one parameter per child, with the data the offline tools
// precompute for them. Plain records in the controller constant's region; the creation defaults
// are those of a record the reader has not filled yet.

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

namespace mecanim
{
// m_BlendType codes; 5 and above give the children no weights.
enum BlendTreeType : uint32_t
{
    kSimple1D = 0,
    kSimpleDirectional2D = 1,
    kFreeformDirectional2D = 2,
    kFreeformCartesian2D = 3,
    kDirect = 4,
};

struct Blend1dDataConstant
{
    BlobArray<float> m_ChildThresholdArray;
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MotionNeighborList
{
    BlobArray<uint32_t> m_NeighborArray;
    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// n children; the pair arrays hold n x n entries, child i paired with child j at i + j x n.
struct Blend2dDataConstant
{
    BlobArray<Vector2f> m_ChildPositionArray;
    BlobArray<float> m_ChildMagnitudeArray;
    BlobArray<Vector2f> m_ChildPairVectorArray;
    BlobArray<float> m_ChildPairAvgMagInvArray;
    BlobArray<MotionNeighborList> m_ChildNeighborListArray;
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendDirectDataConstant
{
    BlobArray<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = kSimple1D;
    uint32_t m_BlendEventID = 0xFFFFFFFFu;
    uint32_t m_BlendEventYID = 0xFFFFFFFFu;
    BlobArray<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    // -1 for an inner node; anything else makes the node a leaf playing that clip.
    uint32_t m_ClipID = 0xFFFFFFFFu;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != 0xFFFFFFFFu; }
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Node 0 is the root; children name nodes by their index here.
struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace mecanim
