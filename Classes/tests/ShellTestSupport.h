#pragma once
// A launched shell in the test process: a temporary bundle whose "Data" holds "mainData", a
// stepped display link, recording OpenGL ES contexts, the shell-entry table and a controller made
// by the kit's class registry. Ticks are stepped by hand.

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
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ShellFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex_shell_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Bundle = pattern;
        const std::string data = m_Bundle + "/Data";
        ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
        std::ofstream(data + "/mainData").put('\0');

        ResetPlayerStandIns();
        // Every refresh draws unless a test says otherwise.
        SetTargetFrameRate(60);
        ResetShellStateForTesting();
        ResetShellStandInCounters();
        ResetShellServiceCaches();
        Foundation::RunLoop::Main().Reset();
        QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        QuartzCore::ResetSystemFrameworksForTesting();
        UIKit::SetTerminationHandler(&ShellFixture::OnTermination);
        s_TerminationStatus = -1;
        ASSERT_TRUE(Foundation::Bundle::Main().SetPath(m_Bundle));
        InstallShellEntries();
        RegisterOrvexAppControllerClass();
        SetOSVersionFlags("8.1");
    }

    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        if (UIKit::Application::Shared())
            UIKit::DestroySharedApplication();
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
