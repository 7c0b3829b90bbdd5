#pragma once
// A fixed stack of 16 matrices behind the scripting API's GL push and pop. Entry depth - 1 is the
// current top; valid depths are 1 to 16. Overflow and underflow are logged and change nothing, so
// a caller's pop still applies the (unchanged) top.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

class MatrixStack
{
public:
    static constexpr int32_t kMaxDepth = 16;

    MatrixStack() { Reset(); }

    // Depth 1 with the identity on top.
    void Reset();
    // Stores the matrix in the current top entry and deepens the stack; at full depth logs
    // "Matrix stack full depth reached".
    void Push(const Matrix4x4f& matrix);
    // Leaves the entry below as top; at depth 1 logs "Matrix stack empty".
    void Pop();
    const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
    int32_t GetDepth() const { return m_Depth; }

private:
    // Zeroed, so an entry above the top never reads as garbage.
    Matrix4x4f m_Matrices[kMaxDepth] = {};
    int32_t m_Depth;
};
