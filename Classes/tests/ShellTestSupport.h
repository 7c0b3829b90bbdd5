#pragma once
// A launched shell in the test process: a temporary bundle whose "Data" holds "mainData", a
// stepped display link, recording OpenGL ES contexts, the shell-entry table and a controller made
// by the kit's class registry. Ticks are stepped by hand.

#include <filesystem>

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/ShellStandIns.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/SystemFrameworks.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Classes/Orvex/GlesCallRecorder.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The graphics device of the recording-backend shell: it creates like the OpenGL ES device (the
// shell's context set-up first), counts clears and presents through the shell, and touches no GL.
class ShellTestDevice : public GfxDevice
{
public:
    void Clear(uint32_t, const float[4], float, int32_t) override { ++s_Clears; }
    void PresentFrame() override { ShellReportFramePresent(nullptr); }
    static GfxDevice* Create(int renderer)
    {
        PlayerStandInCalls().emplace_back("CreateGfxDevice");
        ShellSetUpGLESContext(renderer == kGfxRendererGLES30 ? 3 : 2);
        return s_CreateFails ? nullptr : new ShellTestDevice();
    }
    // Installs the factory for both OpenGL ES renderers.
    static void Install()
    {
        RegisterPlayerGfxDeviceFactories();
        RegisterGfxDeviceFactory(kGfxRendererGLES20, &ShellTestDevice::Create);
        RegisterGfxDeviceFactory(kGfxRendererGLES30, &ShellTestDevice::Create);
        s_Clears = 0;
        s_CreateFails = false;
    }
    // Destroys the device a started shell made.
    static void DestroyActive()
    {
        if (!GfxDeviceExists())
            return;
        GfxDevice* device = &ActiveGfxDevice();
        ResetGfxDeviceGlobals();
        delete device;
    }
    static inline int s_Clears = 0;
    static inline bool s_CreateFails = false;
};

class ShellFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Under the test's own temporary folder: a threadsafe death test's child runs this set-up
        // and exits without the tear-down.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvex_shell_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Bundle = pattern;
        const std::string data = m_Bundle + "/Data";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        std::ofstream(data + "/mainData").put('\0');

        ResetPlayerStandIns();
        // Every refresh draws unless a test says otherwise.
        StandInSetTargetFrameRate(60);
        ResetShellStateForTesting();
        ResetShellStandInCounters();
        KeyboardDelegate::DestroyInstanceForTesting();
        ResetShellServiceCaches();
        ResetScreenState();
        Foundation::RunLoop::Main().Reset();
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        QuartzCore::ResetSystemFrameworksForTesting();
        UIKit::SetTerminationHandler(&ShellFixture::OnTermination);
        s_TerminationStatus = -1;
        ASSERT_TRUE(Foundation::Bundle::Main().SetPath(m_Bundle));
        InstallShellEntries();
        ShellTestDevice::Install();
        ResetGlesRecorder();
        ResetDisplayManagerCounters();
        RegisterOrvexAppControllerClass();
        SetOSVersionFlags("8.1");
    }

    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        if (UIKit::Application::Shared())
            UIKit::DestroySharedApplication();
        ShellTestDevice::DestroyActive();
        // Every launch makes the one keyboard delegate.
        KeyboardDelegate::DestroyInstanceForTesting();
        DisplayManagerShutdown();
        QuartzCore::GLESContext::SetCurrent(nullptr);
        SetGfxDeviceShellHooks(nullptr);
        ResetGLESContextGlue();
        ResetPlayerRenderSurfaces();
        ResetGlesHelperForTesting();
        ResetShellStateForTesting();
        ResetPlayerStandIns();
        ResetShellServiceCaches();
        Foundation::Bundle::Main().Reset();
        UIKit::SetTerminationHandler(nullptr);
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kRealTime);
        QuartzCore::ResetSystemFrameworksForTesting();
        std::system(("rm -rf '" + m_Bundle + "'").c_str());
    }

    OrvexAppController* MakeApplication()
    {
        m_Application = UIKit::CreateSharedApplication(kOrvexAppControllerClassName);
        return GetAppController();
    }

    // Launch, then the first activation and the start it schedules.
    OrvexAppController* Start()
    {
        OrvexAppController* controller = MakeApplication();
        Deliver(UIKit::LifecycleEvent::kDidFinishLaunching);
        Deliver(UIKit::LifecycleEvent::kDidBecomeActive);
        Foundation::RunLoop::Main().RunOnce();
        return controller;
    }

    void Deliver(UIKit::LifecycleEvent event) { m_Application->DeliverLifecycleEvent(event); }

    // One refresh of the screen, then the main queue's blocks.
    void Tick()
    {
        QuartzCore::StepDisplayLinks();
        Foundation::RunLoop::Main().RunOnce();
    }

    static int CountCalls(const char* call)
    {
        const std::vector<std::string>& calls = PlayerStandInCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), std::string(call)));
    }

    static void OnTermination(int status) { s_TerminationStatus = status; }

    std::string m_Bundle;
    UIKit::Application* m_Application = nullptr;
    static inline int s_TerminationStatus = -1;
};
