/*
 * Gives each test a shell with Metal selected and a main display attached to a view, and takes it
 * all down again afterwards. SetUp stops short of a surface and a graphics device: a test makes
 * the first with Recreate, or through a size query, and the second with MakeDevice. Frame then
 * drives both through one full frame and uses the device unchecked, so it needs MakeDevice first.
 * The display manager, frame counter, hooks and validation errors are shared by the whole process,
 * which is why they are reset around each test.
 */
#pragma once
// A launched-enough shell for the Metal surface: the Metal layer registered, API 4 selected, the
// main display on a 320 x 240 pixel screen, and (MakeDevice) a Metal device whose shell is the
// display manager.

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/Orvex/MetalHelper.h"
#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/OrvexShellState.h"
#include "Classes/UI/OrvexView.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Metal/CommandBuffer.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Metal/Object.h"
#include "Platform/Metal/Record.h"
#include "Platform/QuartzCore/SystemFrameworks.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"

#include <gtest/gtest.h>

#include <string>

class MetalSurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStandIns();
        ResetPlayerRenderSurfaces();
        ResetShellStateForTesting();
        ResetMetalFrameCounter();
        SetShellEntries(ShellEntries());
        SetOSVersionFlags("8.1");
        QuartzCore::ResetSystemFrameworksForTesting();
        // Registration follows the reset of the system frameworks, so that the reset cannot undo
        // it, and comes before the API selection, which has to find a Metal device.
        Metal::RegisterWithSystemFrameworksForTesting();
        Metal::ClearValidationErrors();
        UIKit::Screen::Reset();
        // 160 x 120 points at scale 2 give the 320 x 240 pixels the tests expect.
        UIKit::Screen::Main()->SetSize(160.0f, 120.0f, 2.0f);
        {
            // The controller is needed only to run the selection; the result outlives it and is
            // read back through OrvexSelectedRenderingAPI.
            OrvexAppController selector;
            selector.selectRenderingAPI();
        }
        ASSERT_EQ(OrvexSelectedRenderingAPI(), apiMetal);
        OrvexRenderingView::InitializeForAPI(apiMetal);
        InitRenderingMTL();
        DisplayManager::Initialize();
        m_View = new OrvexRenderingView(UIKit::Screen::Main()->Bounds());
        m_View->SetContentScaleFactor(2.0f);
        Main()->createWithWindow(nullptr, m_View);
    }

    void TearDown() override
    {
        // A test may have held completions back; without releasing them first, the wait below
        // would not end.
        Metal::ReleaseCompletions();
        Metal::WaitUntilAllCompleted();
        ResetPlayerRenderSurfaces();
        if (m_Device)
        {
            // The globals let go of the device before it is deleted, so none of them is left
            // pointing at freed memory.
            ResetGfxDeviceGlobals();
            delete m_Device;
        }
        Metal::WaitUntilAllCompleted();
        DisplayManager::Destroy();
        // The display manager was given this view in SetUp, so the view goes only after the
        // manager.
        delete m_View;
        SetGfxDeviceShellHooks(nullptr);
        ResetGraphicsCaps();
        // The probe's device is the test's to release.
        Metal::Release(static_cast<Metal::Device*>(GetSelectionMetalDevice()));
        ResetShellStateForTesting();
        UIKit::Screen::Reset();
        Metal::UnregisterFromSystemFrameworksForTesting();
        QuartzCore::ResetSystemFrameworksForTesting();
        Metal::ClearValidationErrors();
    }

    static DisplayConnection* Main() { return DisplayManager::Instance()->mainDisplay(); }
    static OrvexDisplaySurfaceMTL* Surface() { return Main()->surfaceMTL(); }
    // An unchecked cast: the surface must come from the Metal backend. Null stays null.
    static RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

    // Screen 320 x 240 pixels.
    static void Recreate(int msaa, int w, int h, int srgb = 0, int disableDepth = 0)
    {
        // A width and height of 0 ask for a target of the screen's own size, and an msaa of 1
        // means no multisampling.
        Main()->recreateSurface(RenderingSurfaceParams{msaa, w, h, srgb, disableDepth, 0});
    }

    // A Metal device made through the shell's Metal hooks, as the player does.
    void MakeDevice()
    {
        GfxDeviceShellHooks hooks;
        hooks.PlayerSelectedRenderingAPI = [] { return 4; };
        SetGfxDeviceShellHooks(&hooks);
        InstallMetalShellHooks();
        ResetGraphicsCaps();
        // The factory has to be registered before InitializeGfxDevice, which creates the device
        // through it.
        RegisterMetalDeviceFactory();
        ASSERT_TRUE(InitializeGfxDevice());
        m_Device = MetalDeviceInstance();
        ASSERT_NE(m_Device, nullptr);
        SetRealGfxDevice(m_Device);
    }

    // One frame as the frame driver runs it: preparation, the engine frame (whose begin starts
    // every display), present, teardown.
    void Frame()
    {
        DisplayManager::Instance()->prepareFrameRendering();
        m_Device->BeginFrame();
        m_Device->EndFrame();
        DisplayManager::Instance()->present();
        DisplayManager::Instance()->teardownRendering();
    }

    OrvexRenderingView* m_View = nullptr;
    // Null until MakeDevice has run; TearDown deletes it.
    GfxDeviceMetal* m_Device = nullptr;
};

