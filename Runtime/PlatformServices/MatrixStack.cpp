#include "Runtime/PlatformServices/MatrixStack.h"

#include "Runtime/PlatformServices/Log.h"

namespace
{
// Kept local: the matrix code's own identity lives in a target this one does not link.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0] = Matrix4x4f(kIdentity);
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kMaxDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // The pushed matrix is what the matching pop finds on top again.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth > 1)
    {
        --m_Depth;
        return;
    }
    ErrorString("Matrix stack empty");
}
