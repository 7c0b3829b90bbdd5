#pragma once
// The recording device, keeping what the device-matrix and clear helpers read back: the three
// matrices, the viewport, the back-buffer size and the half-texel switch.

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"

class StatefulRecordingGfxDevice : public RecordingGfxDevice
{
public:
    StatefulRecordingGfxDevice()
    {
        m_World.SetIdentity();
        m_View.SetIdentity();
        m_Projection.SetIdentity();
    }

    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        m_World = matrix;
        RecordingGfxDevice::SetWorldMatrix(matrix);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        RecordingGfxDevice::SetViewMatrix(matrix);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        m_Projection = matrix;
        RecordingGfxDevice::SetProjectionMatrix(matrix);
    }
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    void SetViewport(const int32_t rect[4]) override
    {
        for (int i = 0; i < 4; ++i)
            m_Viewport[i] = rect[i];
        RecordingGfxDevice::SetViewport(rect);
    }
    void GetViewport(int32_t out[4]) const override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = m_Viewport[i];
    }
    int32_t GetBackBufferWidth() const override { return m_BackBufferWidth; }
    int32_t GetBackBufferHeight() const override { return m_BackBufferHeight; }

    // The setting only the Metal device keeps (read with ReservedIntQueryB, written with
    // ReservedIntCall); kept here so tests see it saved and restored.
    int32_t ReservedIntQueryB() override { return m_MetalSetting; }
    int32_t ReservedIntCall(int32_t value) override
    {
        LogCall("ReservedIntCall(%d)", value);
        m_MetalSetting = value;
        return 0;
    }

    void SetUsesHalfTexelOffset(bool uses) { m_UsesHalfTexelOffset = uses ? 1 : 0; }

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    int32_t m_Viewport[4] = {0, 0, 0, 0};
    int32_t m_BackBufferWidth = 64;
    int32_t m_BackBufferHeight = 32;
    int32_t m_MetalSetting = 0;
};
