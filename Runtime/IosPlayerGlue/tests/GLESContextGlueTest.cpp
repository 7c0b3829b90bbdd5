// The OpenGL ES context glue on the kit's recording contexts: which shell entries it asks, what it
// makes current, and what it answers the device.

#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Stays null unless a test makes one; TearDown releases it.
QuartzCore::GLESContext* g_Probe = nullptr;
// Made afresh in SetUp and released in TearDown. The entries hand out the bare pointer without
// adding a reference.
QuartzCore::GLESContext* g_Main = nullptr;
// The two entries are counted apart so that a test can tell which one was asked, and how often.
int g_FirstAsked = 0;
int g_SecondAsked = 0;
int g_SecondNullAnswers = 0; // the second entry answers null this many times first
int g_InitCalls = 0;

void* Probe()
{
    // Read at call time, so a test can set g_Probe after SetUp has installed the entries.
    return g_Probe;
}
void* FirstEntry()
{
    ++g_FirstAsked;
    return g_Main;
}
void* SecondEntry()
{
    ++g_SecondAsked;
    // With the count at 1, the first call answers null and lowers it to 0, and the second call
    // answers g_Main.
    if (g_SecondNullAnswers > 0)
    {
        --g_SecondNullAnswers;
        return nullptr;
    }
    return g_Main;
}
// The size written here is what the tests expect back as the window, with its origin at 0, 0.
void InitMainDisplay(int* width, int* height)
{
    ++g_InitCalls;
    *width = 640;
    *height = 960;
}

class GLESContextGlueTest : public GlueTest
{
protected:
    void SetUp() override
    {
        GlueTest::SetUp();
        // Chosen before the first Create, so that the contexts made below belong to the recording
        // backend.
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        // The glue's state is global: a main context stored by the previous test would by now be a
        // released pointer.
        ResetGLESContextGlue();
        g_Main = QuartzCore::GLESContext::Create(3);
        g_Probe = nullptr;
        g_FirstAsked = g_SecondAsked = g_SecondNullAnswers = g_InitCalls = g_Presents = 0;
        m_Shell.selectionGLESContext = &Probe;
        m_Shell.mainDisplayGLContext = &FirstEntry;
        m_Shell.mainDisplayEAGLContext = &SecondEntry;
        m_Shell.initMainDisplayRendering = &InitMainDisplay;
        m_Shell.notifyPresent = &CountPresent;
        SetShellEntries(m_Shell);
    }

    void TearDown() override
    {
        // The context stops being current and the glue forgets it before the releases below, so
        // neither is left with a dead pointer.
        QuartzCore::GLESContext::SetCurrent(nullptr);
        ResetGLESContextGlue();
        SetGfxDeviceShellHooks(nullptr);
        if (g_Probe)
            g_Probe->Release();
        g_Probe = nullptr;
        g_Main->Release();
        g_Main = nullptr;
        GlueTest::TearDown();
    }

    ShellEntries m_Shell;
};

TEST_F(GLESContextGlueTest, WithoutAProbeContextTheMainContextIsStillSetUp)
{
    // The false answer speaks of the probe context alone; the main context is made current all the
    // same.
    EXPECT_FALSE(SetUpGLESContext(3));
    EXPECT_EQ(g_InitCalls, 1);
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), g_Main);
    // Values the set-up never gives, so an element left unwritten shows up.
    float rect[4] = {-1, -1, -1, -1};
    GetGLESWindowRect(rect);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 640.0f);
    EXPECT_EQ(rect[3], 960.0f);
    EXPECT_EQ(GetGLESSetupContext(), nullptr);
}

TEST_F(GLESContextGlueTest, TheRenderManagerGetsTheInitialWindow)
{
    // The render manager is shared by the whole program, so its window is put back at the end.
    const Rectf saved = GetRenderManager().GetWindowRect();
    // Differs from the expected window in all four parts; otherwise a set-up that wrote nothing
    // could pass.
    GetRenderManager().SetWindowRect(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    SetUpGLESContext(3);
    const Rectf window = GetRenderManager().GetWindowRect();
    EXPECT_EQ(window.x, 0.0f);
    EXPECT_EQ(window.y, 0.0f);
    EXPECT_EQ(window.width, 640.0f);
    EXPECT_EQ(window.height, 960.0f);
    GetRenderManager().SetWindowRect(saved);
}

TEST_F(GLESContextGlueTest, WithAProbeContextTheSetUpAnswersTrueAndKeepsIt)
{
    g_Probe = QuartzCore::GLESContext::Create(3);
    EXPECT_TRUE(SetUpGLESContext(2));
    EXPECT_EQ(GetGLESSetupContext(), g_Probe);
    // The first entry answered: the second is not asked.
    EXPECT_EQ(g_SecondAsked, 0);
}

TEST_F(GLESContextGlueTest, TheSecondEntryAnswersWhenTheFirstHasNone)
{
    // Here the entry itself is absent, rather than present and answering null. The changed entries
    // have to be installed again.
    m_Shell.mainDisplayGLContext = nullptr;
    SetShellEntries(m_Shell);
    SetUpGLESContext(3);
    EXPECT_EQ(g_SecondAsked, 1);
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), g_Main);
}

TEST_F(GLESContextGlueTest, MakeMainContextCurrentBeforeTheSetUpFetchesTheContextItself)
{
    g_SecondNullAnswers = 1;
    EXPECT_TRUE(MakeMainContextCurrent());
    // Asked twice: the first answer was null.
    EXPECT_EQ(g_SecondAsked, 2);
    // This path goes straight to the second entry; the first is asked during the set-up.
    EXPECT_EQ(g_FirstAsked, 0);
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), g_Main);
    // Stored now: no further asking.
    ClearCurrentContext();
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), nullptr);
    EXPECT_TRUE(MakeMainContextCurrent());
    EXPECT_EQ(g_SecondAsked, 2);
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), g_Main);
}

TEST_F(GLESContextGlueTest, TheDeviceIsNeverLostAndItsPresentReachesTheShell)
{
    EXPECT_TRUE(GLESIsValidState());
    // Starts as true so that the call has to write false.
    bool lost = true;
    EXPECT_TRUE(GLESHandleInvalidState(&lost));
    EXPECT_FALSE(lost);
    GLESReleasePlatform(0);
    ReportFramePresent(nullptr);
    ReportFramePresent(nullptr);
    EXPECT_EQ(g_Presents, 2);
    // The shell's count and the glue's own must agree. An exact 2 also needs the frame state to
    // start at zero in this test.
    EXPECT_EQ(GetGLESFrameState().presentedFrames, 2);
}

TEST_F(GLESContextGlueTest, TheInstalledHooksAreTheGlues)
{
    // Global as well; TearDown takes the hooks out again by setting null.
    InstallGfxDeviceShellHooks();
    ShellSetUpGLESContext(3);
    EXPECT_EQ(g_InitCalls, 1);
    EXPECT_FALSE(ShellGLESHandleInvalidState());
    ShellReportFramePresent(nullptr);
    EXPECT_EQ(g_Presents, 1);
    EXPECT_NE(ShellDynamicSymbolLookup("glClear"), nullptr);
}

TEST(DynamicSymbolLookupTest, FindsTheProgramsSymbolsAndRefusesBadNames)
{
    // A symbol the program links, a GL function, then nothing.
    EXPECT_NE(DynamicSymbolLookup("eglGetProcAddress"), nullptr);
    EXPECT_NE(DynamicSymbolLookup("glGetString"), nullptr);
    EXPECT_EQ(DynamicSymbolLookup("orvexNoSuchSymbol"), nullptr);
    EXPECT_EQ(DynamicSymbolLookup(""), nullptr);
    EXPECT_EQ(DynamicSymbolLookup(nullptr), nullptr);
}
} // namespace
