// The rendering side of the application controller: the API choice at launch, the engine's
// graphics-ready, present and frame-rate callbacks, and the display link that drives one engine
// frame per refresh (or per second, third ... refresh).

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/ShellStandIns.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/SystemFrameworks.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ShellListener.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cstdlib>
#include <string>

namespace
{
const char* const kRenderingSource = "Classes/OrvexAppController+Rendering";
const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";

int s_SelectedRenderingAPI = apiNone;
QuartzCore::FrameworkBundle* s_MetalBundle = nullptr;
void* s_MetalDevice = nullptr;
QuartzCore::GLESContext* s_SelectionContext = nullptr;

long s_DrivenFrames = 0;
long s_DrivenFrameLimit = -1;
std::string s_DrivenScreenshot;
int s_DrivenScreenshotFactor = 1;
bool s_EmptyRunEnded = false;
double s_DrivenFrameTime = 0.0;

// With a fixed frame time the engine's clock is the driven frames times that time, so a run's game
// time does not depend on how fast the machine draws.
double DrivenClockNow()
{
    return double(s_DrivenFrames) * s_DrivenFrameTime;
}

struct RenderingCandidate
{
    int api;
    const bool* osFlag; // null: always allowed
};

// Frame interval for a rate: 60 / rate in single precision, truncated toward zero.
int IntervalForRate(int rate)
{
    return static_cast<int>(60.0f / static_cast<float>(rate));
}

// Once the limit is reached no further frame is driven while the termination is on its way.
bool DrivenFrameLimitReached()
{
    return s_DrivenFrameLimit >= 0 && s_DrivenFrames >= s_DrivenFrameLimit;
}

// Before the last driven frame: that frame's screenshot, then the application's quit request.
void PrepareLastDrivenFrame()
{
    if (s_DrivenFrameLimit < 0 || s_DrivenFrames + 1 != s_DrivenFrameLimit)
        return;
    if (!s_DrivenScreenshot.empty())
        PlayerQueueScreenshot(s_DrivenScreenshot.c_str(), s_DrivenScreenshotFactor);
    PlayerRequestQuit();
}

// On a fixed frame time the mix is pumped on the game's clock, a frame's time of output per driven
// frame: what the first frames hold does not depend on how busy the machine is.
void AdvanceTheMixByTheFrameTime()
{
    if (s_DrivenFrameTime <= 0.0 || !AudioKitControl::IsPumped())
        return;
    if (const AudioManager* audio = GetAudioManagerPtr(); audio != nullptr && audio->GetFMODSystem() != nullptr)
        AudioKitControl::AdvanceClock(audio->GetFMODSystem(), s_DrivenFrameTime);
}

void CountDrivenFrame()
{
    ++s_DrivenFrames;
    AdvanceTheMixByTheFrameTime();
    if (s_DrivenFrameLimit >= 0 && s_DrivenFrames == s_DrivenFrameLimit)
        if (UIKit::Application* application = UIKit::Application::Shared())
            application->Terminate();
}
} // namespace

int OrvexSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void* GetSelectionEAGLContext()
{
    return s_SelectionContext;
}

void* GetSelectionMetalDevice()
{
    return s_MetalDevice;
}

void* GetMetalFrameworkBundle()
{
    return s_MetalBundle;
}

bool ProbeMetal()
{
    if (s_MetalBundle)
        QuartzCore::ReleaseFrameworkBundle(s_MetalBundle);
    s_MetalBundle = QuartzCore::CreateFrameworkBundle(kMetalFrameworkPath);
    if (s_MetalBundle)
    {
        QuartzCore::LoadFrameworkBundle(s_MetalBundle);
        // The symbol's own type: a call through any other is undefined.
        using CreateDeviceFunction = Metal::Device* (*)();
        void* symbol = QuartzCore::LookUpProgramSymbol("MTLCreateSystemDefaultDevice");
        if (symbol)
            s_MetalDevice = reinterpret_cast<CreateDeviceFunction>(symbol)();
        if (s_MetalDevice)
        {
            // The framework brings its layer class (the rendering view's layer under Metal).
            Metal::RegisterMetalLayerClass();
            return true;
        }
    }
    QuartzCore::UnloadFrameworkBundle(s_MetalBundle);
    return false;
}

bool ProbeGLES(int api)
{
    QuartzCore::GLESContext* context = QuartzCore::GLESContext::Create(api);
    if (s_SelectionContext)
        s_SelectionContext->Release();
    s_SelectionContext = context;
    return context != nullptr;
}

void OrvexAppController::selectRenderingAPI()
{
    if (s_SelectedRenderingAPI != apiNone)
        Foundation::RaiseAssertionFailure("-[OrvexAppController(Rendering) selectRenderingAPI]",
                                          kRenderingSource, 106,
                                          "[OrvexAppController selectRenderingApi] called twice");
    static const RenderingCandidate kCandidates[] = {
        {apiMetal, &os80OrNewer},
        {apiOpenGLES3, &os70OrNewer},
        {apiOpenGLES2, nullptr},
    };
    int selected = apiNone;
    for (const RenderingCandidate& candidate : kCandidates)
    {
        if (candidate.osFlag && !*candidate.osFlag)
            continue;
        if (!PlayerAcceptsRenderingAPI(candidate.api))
            continue;
        const bool probed = candidate.api == apiMetal ? ProbeMetal() : ProbeGLES(candidate.api);
        if (probed)
        {
            selected = candidate.api;
            break;
        }
    }
    s_SelectedRenderingAPI = selected;
}

int OrvexAppController::renderingAPI() const
{
    if (s_SelectedRenderingAPI == apiNone)
        Foundation::RaiseAssertionFailure(
            "-[OrvexAppController(Rendering) renderingAPI]", kRenderingSource, 112,
            "[OrvexAppController renderingAPI] called before [OrvexAppController selectRenderingApi]");
    return s_SelectedRenderingAPI;
}

void OrvexAppController::createDisplayLink()
{
    const int rate = PlayerGetTargetFrameRate();
    const int interval = IntervalForRate(rate);
    if (interval < 1)
    {
        // A process abort, not an exception: the rate's clamp makes this impossible.
        std::fprintf(
            stderr,
            "Assertion failed: (animationFrameInterval >= 1), function -[OrvexAppController(Rendering) "
            "createDisplayLink], file %s.mm, line 35.\n",
            kRenderingSource);
        std::abort();
    }
    m_DisplayLink = new QuartzCore::DisplayLink([this](QuartzCore::DisplayLink&) { repaintDisplayLink(); });
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop(Foundation::RunLoop::Main());
}

void OrvexAppController::repaintDisplayLink()
{
    if (m_DisplayLink)
        m_DisplayLink->SetPaused(true);
    // The block keeps the controller: the application owns it for the life of the run loop.
    Foundation::DispatchAsyncMain(
        [this]()
        {
            if (!didResignActive && !DrivenFrameLimitReached())
            {
                PrepareLastDrivenFrame();
                repaint();
                CountDrivenFrame();
            }
            else if (s_DrivenFrameLimit == 0 && !s_EmptyRunEnded)
            {
                // A run of no frames still ends: the count that asks for termination never comes.
                s_EmptyRunEnded = true;
                if (UIKit::Application* application = UIKit::Application::Shared())
                    application->Terminate();
            }
            if (m_DisplayLink)
                m_DisplayLink->SetPaused(false);
        });
}

void OrvexAppController::repaint()
{
    checkOrientationRequest();
    RecreateGLESSurfaceIfNeeded(m_OrvexView);
    if (!PlayerIsPaused())
        RepaintFrame();
}

void RepaintFrame()
{
    // The platform's autorelease pool of the frame has nothing to drain here: the kit's objects
    // are owned explicitly.
    PlayerInputStep();
    DisplayManagerPrepareFrameRendering();
    PlayerLoopFrame();
    DisplayManagerTeardownRendering();
}

void InitMainDisplayRendering(int* outWidth, int* outHeight)
{
    int width = 0;
    int height = 0;
    QueryTargetResolution(&width, &height);
    PlayerRequestResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (DisplayConnection* display = DisplayManagerMainDisplay())
        DisplayConnectionInitRendering(display);
    *outWidth = width;
    *outHeight = height;
}

void OrvexAppController::callbackGfxInited()
{
    if (s_SelectedRenderingAPI == apiMetal)
    {
        InitRenderingMTL();
        // The run's Metal counts, whichever way the process ends (the engine's quit exits).
        static const bool s_SummaryRegistered = [] { return std::atexit(&PrintMetalFrameSummary) == 0; }();
        (void)s_SummaryRegistered;
    }
    else
        InitRenderingGLES();
    graphicsInited = true;
    shouldAttachRenderDelegate();
    if (m_RenderDelegate && m_MainDisplay)
        SendMainDisplayInited(m_RenderDelegate, m_MainDisplay->surface());
    RecreateGLESSurface(m_OrvexView);
    if (m_MainDisplay && m_MainDisplay->surface())
        m_MainDisplay->surface()->allowScreenshot = 1;
}

void OrvexAppController::callbackPresent(const void*)
{
    if (!didResignActive && !skipPresent)
        DisplayManagerPresent();
}

void OrvexAppController::callbackFramerateChange(int targetFPS)
{
    // The rate is checked first: 60 / 0 made an int is undefined.
    int interval = 1;
    if (targetFPS >= 1)
    {
        interval = IntervalForRate(targetFPS);
        if (interval < 1)
            interval = 1;
    }
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(interval);
}

void ShellCallbackGfxInited()
{
    if (OrvexAppController* controller = GetAppController())
        controller->callbackGfxInited();
}

void ShellCallbackPresent(const void* frameState)
{
    if (OrvexAppController* controller = GetAppController())
        controller->callbackPresent(frameState);
}

void ShellCallbackFramerateChange(int rate)
{
    if (OrvexAppController* controller = GetAppController())
        controller->callbackFramerateChange(rate);
}

long GetDrivenFrameCount()
{
    return s_DrivenFrames;
}

void SetDrivenFrameLimit(long frames)
{
    s_DrivenFrameLimit = frames;
}

void SetDrivenFrameTime(double seconds)
{
    const bool wasFixed = s_DrivenFrameTime > 0.0;
    s_DrivenFrameTime = seconds > 0.0 ? seconds : 0.0;
    // Back to the wall clock only from our own clock: a test may have installed one of its own.
    // The audio follows the same clock: no mixer thread on a fixed one (the kit reads this when
    // its system starts, after the options).
    if (s_DrivenFrameTime > 0.0)
    {
        TimeManager::SetRealTimeFunction(&DrivenClockNow);
        AudioKitControl::SetPumped(true);
    }
    else if (wasFixed)
    {
        TimeManager::SetRealTimeFunction(nullptr);
        AudioKitControl::SetPumped(false);
    }
}

double GetDrivenFrameTime()
{
    return s_DrivenFrameTime;
}

void SetDrivenScreenshot(const char* fileName, int factor)
{
    s_DrivenScreenshot = fileName != nullptr ? fileName : "";
    s_DrivenScreenshotFactor = factor;
}

void SetSelectedRenderingAPIForTesting(int api)
{
    s_SelectedRenderingAPI = api;
}

void ResetShellStateForTesting()
{
    engineReady = false;
    graphicsInited = false;
    skipPresent = false;
    didResignActive = false;
    startupScheduled = false;
    s_SelectedRenderingAPI = apiNone;
    if (s_SelectionContext)
        s_SelectionContext->Release();
    s_SelectionContext = nullptr;
    if (s_MetalBundle)
        QuartzCore::ReleaseFrameworkBundle(s_MetalBundle);
    s_MetalBundle = nullptr;
    // Not released: what the probe's symbol made is the caller's to know (tests release theirs).
    s_MetalDevice = nullptr;
    s_DrivenFrames = 0;
    s_DrivenFrameLimit = -1;
    s_DrivenScreenshot.clear();
    s_DrivenScreenshotFactor = 1;
    s_EmptyRunEnded = false;
}
