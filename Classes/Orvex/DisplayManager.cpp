/*
 * Keeps one connection per screen, each with its window, view and rendering surface, and drives
 * all surfaces through the frame. The manager is a single object that follows the screen
 * notifications and tells the player when the list changes. A connection starts bare, gets its
 * view and then its surface record, and has the parts of that record rebuilt when size or settings
 * change. ActivateDisplay does all this on demand for screens the engine asks about. The plain
 * functions at the end wrap the manager for the engine and the controller, and the api field of
 * each record decides which set of helpers handles it.
 */
#include "Classes/Orvex/DisplayManager.h"

#include "Classes/OrvexAppController.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/UI/OrvexView.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Classes/Orvex/MetalHelper.h"
#include "Platform/Metal/Device.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Metal/Object.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const char* const kDisplayManagerSource = "Classes/Orvex/DisplayManager";

DisplayManager* s_Instance = nullptr;
// Kept outside the manager, so the counts outlive Destroy until ResetDisplayManagerCounters clears
// them.
DisplayManagerCounters s_DisplayCounters;

// Does not return, which lets surfaceGLES and surfaceMTL cast right after their test.
[[noreturn]] void PreconditionFailed(const char* condition, const char* function, int line)
{
    std::fprintf(stderr, "Assertion failed: (%s), function %s, file %s.mm, line %d.\n", condition, function, kDisplayManagerSource,
                 line);
    std::fflush(stderr);
    std::abort();
}

// The default rendering view of an external screen: the shell's rendering view, whose layer
// class the controller chose for the API at launch.
UIKit::View* MakeDefaultRenderingView(const UIKit::Rect& frame)
{
    return new OrvexRenderingView(frame);
}

DisplayRenderingViewFactory s_RenderingViewFactory = &MakeDefaultRenderingView;

// The native scale counts the panel's real pixels, while the plain scale is the one used for
// layout. On a phone with 414 points across, scale 3 and native scale about 2.608, this gives 1080
// pixels, not 1242. Without a screen the factor is 1.
float ScreenPixelScale(const UIKit::Screen* screen)
{
    if (!screen)
        return 1.0f;
    return screen->RespondsToNativeScale() ? screen->NativeScale() : screen->Scale();
}

bool IsMetal(const OrvexDisplaySurfaceBase* surface)
{
    return surface->api == apiMetal;
}

// A record exists from initRendering on, but under OpenGL ES its screen framebuffer comes later,
// from recreateSurface. This tells the two states apart; under Metal the layer is what counts.
bool SystemPartExists(const OrvexDisplaySurfaceBase* surface)
{
    if (IsMetal(surface))
        return static_cast<const OrvexDisplaySurfaceMTL*>(surface)->layer != nullptr;
    return static_cast<const OrvexDisplaySurfaceGLES*>(surface)->systemFB != 0;
}

// The handle is a screen's address and is just compared, not followed, so one left from a
// disconnected screen gives null. Asking does not create the manager.
DisplayConnection* ConnectionOfHandle(void* display)
{
    if (!DisplayManager::Exists())
        return nullptr;
    return DisplayManager::Instance()->display(static_cast<const UIKit::Screen*>(display));
}
} // namespace

// Affects views made from now on; null restores the default.
void SetDisplayRenderingViewFactory(DisplayRenderingViewFactory factory)
{
    s_RenderingViewFactory = factory ? factory : &MakeDefaultRenderingView;
}

// --- DisplayConnection ---

DisplayConnection::DisplayConnection(UIKit::Screen* screen) : m_Screen(screen)
{
    if (m_Screen)
    {
        // The preferred mode is set first, so that the size read below belongs to the mode in use.
        m_Screen->SetCurrentMode(m_Screen->PreferredMode());
        m_Screen->SetOverscanCompensation(UIKit::kScreenOverscanCompensationInsetApplicationFrame);
        if (const UIKit::ScreenMode* mode = m_Screen->CurrentMode())
            m_ScreenSize = mode->size;
    }
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes before the view, because its layer is the view's. A window and view handed
    // in through createWithWindow belong to someone else and are left alone.
    destroySurface();
    if (m_OwnsWindowAndView)
    {
        delete m_View;
        delete m_Window;
    }
}

void DisplayConnection::destroySurface()
{
    if (!m_Surface)
        return;
    if (IsMetal(m_Surface))
    {
        OrvexDisplaySurfaceMTL* surface = surfaceMTL();
        DestroySystemRenderingSurfaceMTL(surface);
        DestroyRenderingSurfaceMTL(surface);
        DestroySharedDepthbufferMTL(surface);
        DestroyRenderBuffersMTL(surface);
        // The drawable, queue and device are released after the destroy calls, which still receive
        // them in the record. The layer is only forgotten, as the view owns it.
        Metal::Release(surface->drawable);
        Metal::Release(surface->commandQueue);
        Metal::Release(surface->device);
        surface->drawable = nullptr;
        surface->commandQueue = nullptr;
        surface->device = nullptr;
        surface->layer = nullptr;
    }
    else
    {
        OrvexDisplaySurfaceGLES* surface = surfaceGLES();
        DestroySystemRenderingSurfaceGLES(surface);
        DestroyRenderingSurfaceGLES(surface);
        DestroySharedDepthbufferGLES(surface);
        DestroyRenderBuffersGLES(surface);
        // The context goes last for the same reason: the objects destroyed above live in it.
        if (surface->context)
            surface->context->Release();
        surface->context = nullptr;
        surface->layer = nullptr;
    }
    ::operator delete(m_Surface);
    m_Surface = nullptr;
}

// Stores the pointers without taking them over; createView marks its own pair as owned separately.
// The points are rounded before scaling, so a width of 320.3 at scale 2 gives 640, not 640.6.
void DisplayConnection::createWithWindow(UIKit::Window* window, UIKit::View* view)
{
    m_Window = window;
    m_View = view;
    m_ScreenSize = UIKit::Size{0.0f, 0.0f};
    if (m_View)
    {
        const QuartzCore::LayerRect& bounds = m_View->GetLayer()->Bounds();
        const float scale = m_View->ContentScaleFactor();
        m_ScreenSize = UIKit::Size{std::round(bounds.width) * scale, std::round(bounds.height) * scale};
    }
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (m_Screen == UIKit::Screen::Main())
        Foundation::RaiseAssertionFailure(
            "-[DisplayConnection createView:showRightAway:]", kDisplayManagerSource, 120,
            "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    // An existing view is kept, and showRightAway then has no effect.
    if (m_View)
        return;
    const UIKit::Rect bounds = m_Screen ? m_Screen->Bounds() : UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f);
    auto* window = new UIKit::Window(bounds);
    window->SetScreen(m_Screen);
    UIKit::View* view = useForRendering ? s_RenderingViewFactory(bounds) : new UIKit::View(bounds);
    // Set before createWithWindow, which multiplies the bounds by this factor: 1280x720 points at
    // scale 2 are stored as 2560x1440.
    view->SetContentScaleFactor(ScreenPixelScale(m_Screen));
    m_OwnsWindowAndView = true;
    createWithWindow(window, view);
    // Otherwise the view is not even placed in the window, and doing so is left to the caller.
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
}

// Hiding also takes the window off its screen, so showing has to attach it again.
void DisplayConnection::shouldShowWindow(bool show)
{
    if (!m_Window)
        return;
    m_Window->SetHidden(!show);
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

// Makes the record, but no buffers. It runs once per surface: the layer is taken from the view
// here, so the view has to be in place before, and one set later is not picked up.
void DisplayConnection::initRendering()
{
    if (m_Surface)
        return;
    // One size for both records, zero-filled: the record is read as the base plus the extension
    // its api names.
    const size_t size = std::max(sizeof(OrvexDisplaySurfaceGLES), sizeof(OrvexDisplaySurfaceMTL));
    // Raw memory rather than a typed object, so destroySurface returns it with a plain operator
    // delete. The zeroes matter: pointers start null, and the size of 0x0 makes the first
    // recreateSurfaceParts see a change and build every part.
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    m_Surface = static_cast<OrvexDisplaySurfaceBase*>(memory);
    const int api = OrvexSelectedRenderingAPI();
    if (api == apiMetal)
    {
        auto* surface = static_cast<OrvexDisplaySurfaceMTL*>(m_Surface);
        // A layer of another class gives null here instead of a wrong pointer.
        surface->layer = m_View ? dynamic_cast<Metal::MetalLayer*>(m_View->GetLayer()) : nullptr;
        surface->device = static_cast<Metal::Device*>(GetSelectionMetalDevice());
        // Balances the release in destroySurface, since the device is shared with its other users.
        Metal::Retain(surface->device);
        surface->commandQueue = Metal::NewCommandQueue(surface->device);
    }
    else
    {
        auto* surface = static_cast<OrvexDisplaySurfaceGLES*>(m_Surface);
        surface->layer = m_View ? dynamic_cast<QuartzCore::GLESLayer*>(m_View->GetLayer()) : nullptr;
        auto* probe = static_cast<QuartzCore::GLESContext*>(GetSelectionEAGLContext());
        // A selection that names no OpenGL ES version follows the context used for the selection.
        // Without that one the number is 0 and no context is made.
        const int contextAPI = api == apiOpenGLES2 || api == apiOpenGLES3 ? api : (probe ? probe->GetAPI() : 0);
        // The share group lets textures and buffers made in one display's context be used in the
        // others.
        surface->context =
            contextAPI ? QuartzCore::GLESContext::Create(contextAPI, probe ? probe->GetShareGroup() : nullptr) : nullptr;
    }
    // Written last, so surfaceGLES and surfaceMTL, which check this field, are not to be used
    // before this point.
    m_Surface->api = api;
}

namespace
{
// The device's screen figures follow the surface it renders into: its size, four bytes a pixel of
// colour in front and back, the depth and stencil it carries and its samples. Before the device
// exists there is nobody to tell; the first rebuild after the device's start tells it.
void ReportSurfaceToDeviceStats(const OrvexDisplaySurfaceBase* s, bool metal)
{
    if (s == nullptr || !GfxDeviceExists())
        return;
    // Metal: Depth32Float and Stencil8; OpenGL ES: a packed 24-bit depth with 8-bit stencil.
    const int depthBytes = s->disableDepthAndStencil ? 0 : (metal ? 5 : 4);
    // The size reported is that of the rendering target, so a reduced resolution shows in the
    // figures even though the screen stays the same.
    ActiveGfxDevice().GetFrameStats().SetScreenParams(static_cast<int>(s->targetW), static_cast<int>(s->targetH), 4, 4,
                                                      depthBytes, s->msaaSamples);
}
} // namespace

// The parts function returns early under Metal; reporting from here covers both ways out.
void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    recreateSurfaceParts(params);
    ReportSurfaceToDeviceStats(m_Surface, m_Surface != nullptr && IsMetal(m_Surface));
}

// Works out what differs from the record, writes the new settings into it and then rebuilds just
// the parts concerned. The comparisons have to come before the writes, which would otherwise hide
// every change.
void DisplayConnection::recreateSurfaceParts(RenderingSurfaceParams params)
{
    initRendering();
    OrvexDisplaySurfaceBase* s = m_Surface;

    QuartzCore::Layer* layer = m_View ? m_View->GetLayer() : nullptr;
    const float scale = ScreenPixelScale(m_Screen);
    const float boundsW = layer ? layer->Bounds().width : 0.0f;
    const float boundsH = layer ? layer->Bounds().height : 0.0f;
    m_ScreenSize = UIKit::Size{boundsW * scale, boundsH * scale};

    const bool systemSizeChanged = static_cast<float>(s->systemW) != m_ScreenSize.width ||
                                   static_cast<float>(s->systemH) != m_ScreenSize.height;
    // Without multisampling support the requested count is ignored here and stored as 0 below, so
    // it cannot force a rebuild on each call.
    const bool msaaChanged = supportsMSAA && s->msaaSamples != params.msaaSampleCount;
    // A requested size of 0 or less means the screen's own. With a 2560x1440 screen and a 1280x720
    // target, a request of -1 by -1 compares 1280 with 2560 and counts as a change. The old system
    // size is good enough for this, as any difference in it has already decided the matter.
    const bool sizeChanged =
        systemSizeChanged ||
        s->targetW != static_cast<uint32_t>(params.renderW > 0 ? params.renderW : static_cast<int32_t>(s->systemW)) ||
        s->targetH != static_cast<uint32_t>(params.renderH > 0 ? params.renderH : static_cast<int32_t>(s->systemH));
    // A new size rebuilds both; with the same size each part is looked at for its own settings.
    bool recreateTarget = true;
    bool recreateDepth = true;
    if (!sizeChanged)
    {
        recreateDepth = msaaChanged || s->disableDepthAndStencil != params.disableDepthAndStencil;
        recreateTarget = msaaChanged || s->useCVTextureCache != params.useCVTextureCache;
    }

    s->disableDepthAndStencil = params.disableDepthAndStencil;
    s->systemW = static_cast<uint32_t>(m_ScreenSize.width);
    s->systemH = static_cast<uint32_t>(m_ScreenSize.height);
    s->targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : s->systemW;
    s->targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : s->systemH;
    s->msaaSamples = supportsMSAA ? params.msaaSampleCount : 0;
    s->useCVTextureCache = params.useCVTextureCache;
    s->srgb = params.srgb;

    // A change of rendering resolution alone leaves the screen's part standing.
    const bool recreateSystem = systemSizeChanged || !SystemPartExists(s);
    if (IsMetal(s))
    {
        OrvexDisplaySurfaceMTL* surface = surfaceMTL();
        // The steps run from the screen's part to the target, the depth buffer and last the render
        // buffers, so each helper finds the earlier parts already renewed in the record.
        if (recreateSystem)
            CreateSystemRenderingSurfaceMTL(surface);
        if (recreateTarget)
            CreateRenderingSurfaceMTL(surface);
        if (recreateDepth)
            CreateSharedDepthbufferMTL(surface);
        if (recreateSystem || recreateTarget || recreateDepth)
            CreateRenderBuffersMTL(surface);
        return;
    }

    OrvexDisplaySurfaceGLES* surface = surfaceGLES();
    if (recreateSystem)
    {
        // Rendering straight to the screen, the depth buffer hangs on the screen's framebuffer
        // and goes with it: it is made again, else the depth surface would name a deleted buffer.
        const bool hadDepth = surface->depthRB != 0;
        CreateSystemRenderingSurfaceGLES(surface);
        if (hadDepth && surface->depthRB == 0)
            recreateDepth = true;
    }
    if (recreateTarget)
        CreateRenderingSurfaceGLES(surface);
    if (recreateDepth)
        CreateSharedDepthbufferGLES(surface);
    if (recreateSystem || recreateTarget)
        CreateRenderBuffersGLES(surface);
}

// Notes the wish and nothing more; present() carries it out. Of several requests before the next
// present, the last one counts.
void DisplayConnection::requestRenderingResolution(UIKit::Size size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::present()
{
    if (!m_Surface)
        return;
    if (!IsMetal(m_Surface))
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    else
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    // Rebuilt after presenting, so the frame just drawn is still shown from the buffers it was
    // drawn into.
    if (m_NeedRecreateSurface)
    {
        const OrvexDisplaySurfaceBase* s = m_Surface;
        // Everything except the size is carried over from the record, so a change of resolution
        // keeps the samples, colour space and depth setting.
        const RenderingSurfaceParams params = {s->msaaSamples,
                                               static_cast<int32_t>(m_RequestedRenderingSize.width),
                                               static_cast<int32_t>(m_RequestedRenderingSize.height),
                                               s->srgb,
                                               s->disableDepthAndStencil,
                                               s->cvTextureCache ? 1 : 0};
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // Replaces the wish by what came of it: a request of -1 by -1 on a 2560x1440 screen now
        // reads 2560x1440.
        m_RequestedRenderingSize =
            UIKit::Size{static_cast<float>(m_Surface->targetW), static_cast<float>(m_Surface->targetH)};
    }
}

// Aborts without a surface or with one of the other API, since a cast to the wrong record would
// read foreign fields. Callers check surface() and its api first; surfaceMTL follows the same
// rule.
OrvexDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (!m_Surface || m_Surface->api == apiMetal)
        PreconditionFailed("_surface->api != apiMetal", "-[DisplayConnection surfaceGLES]", __LINE__);
    return static_cast<OrvexDisplaySurfaceGLES*>(m_Surface);
}

OrvexDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (!m_Surface || m_Surface->api != apiMetal)
        PreconditionFailed("_surface->api == apiMetal", "-[DisplayConnection surfaceMTL]", __LINE__);
    return static_cast<OrvexDisplaySurfaceMTL*>(m_Surface);
}

// --- DisplayManager ---

void DisplayManager::Initialize()
{
    // Instance() makes the manager on first use, so this has to run before any call that goes
    // through it.
    if (s_Instance)
        Foundation::RaiseAssertionFailure("+[DisplayManager Initialize]", kDisplayManagerSource, 262,
                                          "[DisplayManager Initialize] called after creating handler");
    s_Instance = new DisplayManager();
}

DisplayManager* DisplayManager::Instance()
{
    // The pointer is set after the constructor returns. Code reached from the constructor must
    // therefore not call Instance(), which would begin another manager.
    if (!s_Instance)
        s_Instance = new DisplayManager();
    return s_Instance;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

bool DisplayManager::Exists()
{
    return s_Instance != nullptr;
}

DisplayManager::DisplayManager()
{
    Foundation::NotificationCenter& center = Foundation::NotificationCenter::Default();
    center.AddObserver(this, UIKit::kScreenDidConnectNotification, nullptr,
                       [this](const Foundation::Notification& notification) {
                           screenDidConnect(static_cast<UIKit::Screen*>(const_cast<void*>(notification.m_Object)));
                       });
    center.AddObserver(this, UIKit::kScreenDidDisconnectNotification, nullptr,
                       [this](const Foundation::Notification& notification) {
                           screenDidDisconnect(static_cast<UIKit::Screen*>(const_cast<void*>(notification.m_Object)));
                       });
    // The notifications tell of later changes only; screens already connected are taken in here.
    for (UIKit::Screen* screen : UIKit::Screen::Screens())
        registerScreen(screen);
    // Looked up after the loop, as the connections do not exist earlier. Null if the main screen
    // is not in the list.
    m_MainDisplay = display(UIKit::Screen::Main());
}

DisplayManager::~DisplayManager()
{
    // The observers hold this object's address, so they go before anything else is taken down.
    Foundation::NotificationCenter::Default().RemoveObserver(this);
    for (Entry& entry : m_Connections)
        delete entry.connection;
    m_Connections.clear();
}

DisplayConnection* DisplayManager::display(const UIKit::Screen* screen) const
{
    for (const Entry& entry : m_Connections)
        if (entry.screen == screen)
            return entry.connection;
    return nullptr;
}

// Gives the screen a fresh connection. For a screen already listed the old connection is replaced
// in its place, along with its view and surface, so pointers to it must not be kept.
void DisplayManager::registerScreen(UIKit::Screen* screen)
{
    if (!screen)
        return;
    auto* connection = new DisplayConnection(screen);
    for (Entry& entry : m_Connections)
    {
        if (entry.screen == screen)
        {
            // Moved over before the old connection is deleted, so the main display does not point
            // at freed memory.
            if (m_MainDisplay == entry.connection)
                m_MainDisplay = connection;
            delete entry.connection;
            entry.connection = connection;
            return;
        }
    }
    m_Connections.push_back(Entry{screen, connection});
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    // A copy: a block may connect or disconnect screens.
    const std::vector<Entry> entries = m_Connections;
    // The address is looked up in the live list before it is followed, which skips connections a
    // previous block removed or replaced. Connections without a surface have nothing to render and
    // are passed over.
    for (const Entry& entry : entries)
        if (display(entry.screen) == entry.connection && entry.connection->surface())
            block(entry.connection);
}

void DisplayManager::prepareFrameRendering()
{
    ++s_DisplayCounters.prepareFrameRendering;
    if (OrvexSelectedRenderingAPI() != apiMetal)
        PrepareFrameRenderingGLES();
    else
        PrepareFrameRenderingMTL();
}

void DisplayManager::startFrameRendering()
{
    ++s_DisplayCounters.startFrameRendering;
    enumerateDisplaysWithBlock([](DisplayConnection* connection) {
        // Goes by the record's own api, which also satisfies the check in the surface getter.
        if (connection->surface()->api != apiMetal)
            StartFrameRenderingGLES(connection->surfaceGLES());
        else
            StartFrameRenderingMTL(connection->surfaceMTL());
    });
}

void DisplayManager::present()
{
    ++s_DisplayCounters.present;
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { connection->present(); });
}

void DisplayManager::teardownRendering()
{
    ++s_DisplayCounters.teardownRendering;
    // Each display ends its frame first; the teardown common to all follows once.
    enumerateDisplaysWithBlock([](DisplayConnection* connection) {
        if (connection->surface()->api != apiMetal)
            EndFrameRenderingGLES(connection->surfaceGLES());
        else
            EndFrameRenderingMTL(connection->surfaceMTL());
    });
    if (OrvexSelectedRenderingAPI() != apiMetal)
        TeardownFrameRenderingGLES();
    else
        TeardownFrameRenderingMTL();
}

void DisplayManager::updateDisplayListInOrvex()
{
    ++s_DisplayCounters.updateDisplayList;
    PlayerUpdateDisplayList();
}

void DisplayManager::screenDidConnect(UIKit::Screen* screen)
{
    // Registered before the player is told, so the new screen is there when the list is read.
    registerScreen(screen);
    updateDisplayListInOrvex();
}

void DisplayManager::screenDidDisconnect(UIKit::Screen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if (it->screen != screen)
            continue;
        DisplayConnection* connection = it->connection;
        // The engine has to let go of the two render buffers while they still exist; deleting the
        // connection below destroys them.
        if (const OrvexDisplaySurfaceBase* surface = connection->surface())
            DisplayDisconnectedCleanup(surface->targetColorBuffer, surface->targetDepthBuffer);
        if (m_MainDisplay == connection)
            m_MainDisplay = nullptr;
        // Taken out of the list before deletion, so no lookup can find a connection that is being
        // destroyed. The erase also invalidates the iterator, hence the break.
        m_Connections.erase(it);
        delete connection;
        break;
    }
    // Runs for an unknown screen too; the player is then told of an unchanged list.
    updateDisplayListInOrvex();
}

DisplayManagerCounters& GetDisplayManagerCounters()
{
    return s_DisplayCounters;
}

void ResetDisplayManagerCounters()
{
    s_DisplayCounters = DisplayManagerCounters();
}

// --- Plain entry points ---

int GetDisplayCount()
{
    // Creates the manager if there is none, unlike the queries that take a display handle.
    return DisplayManager::Instance()->displayCount();
}

int IsDisplayAvailable(void* display)
{
    return ConnectionOfHandle(display) != nullptr ? 1 : 0;
}

// More than a query: a display that has no surface yet gets one here, since the size is read from
// its record. The answer is the screen's size, not the rendering resolution, and 0x0 for an
// unknown handle.
void GetDisplaySize(void* display, int* width, int* height)
{
    DisplayConnection* connection = ConnectionOfHandle(display);
    int w = 0;
    int h = 0;
    if (connection)
    {
        ActivateDisplay(connection);
        if (const OrvexDisplaySurfaceBase* surface = connection->surface())
        {
            w = static_cast<int>(surface->systemW);
            h = static_cast<int>(surface->systemH);
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void GetDisplayRenderBuffers(void* display, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = ConnectionOfHandle(display);
    const OrvexDisplaySurfaceBase* surface = nullptr;
    if (connection)
    {
        // The render buffers come into being with the surface, so it is made before they are read.
        ActivateDisplay(connection);
        surface = connection->surface();
    }
    if (color)
        *color = surface ? surface->targetColorBuffer : nullptr;
    if (depth)
        *depth = surface ? surface->targetDepthBuffer : nullptr;
}

void SetDisplayRenderingResolution(void* display, int width, int height)
{
    DisplayConnection* connection = ConnectionOfHandle(display);
    if (!connection)
        return;
    ActivateDisplay(connection);
    // The main display's resolution is the player's to manage; the others keep their own request
    // until their next present.
    if (connection == DisplayManager::Instance()->mainDisplay())
        PlayerRequestResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    else
        connection->requestRenderingResolution(UIKit::Size{static_cast<float>(width), static_cast<float>(height)});
}

// Brings a display to the point where it can be rendered to, making its view and surface if
// needed. Once the surface is there, further calls return early and change nothing.
void ActivateDisplay(DisplayConnection* connection)
{
    if (!connection)
        return;
    // The main screen's view is the controller's, made at launch.
    if (!connection->view() && connection->screen() != UIKit::Screen::Main())
        connection->createView(true);
    if (connection->surface() && SystemPartExists(connection->surface()))
        return;
    // Starts plain: no multisampling, the screen's own size (-1 by -1), no sRGB and no texture
    // cache; depth follows the player's setting.
    const RenderingSurfaceParams params = {0, -1, -1, 0, PlayerGetDisableDepthAndStencilBuffers() ? 1 : 0, 0};
    connection->recreateSurface(params);
    // Building another display's surface can leave its context current. The main display's is put
    // back, so that later GL calls do not land in the wrong one.
    if (OrvexSelectedRenderingAPI() != apiMetal)
        QuartzCore::GLESContext::SetCurrent(static_cast<QuartzCore::GLESContext*>(GetMainDisplayGLContext()));
    // A surface made mid-frame needs the main display's frame started again (under Metal a new
    // drawable to draw into).
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main && main->surface())
    {
        if (main->surface()->api != apiMetal)
            StartFrameRenderingGLES(main->surfaceGLES());
        else
            StartFrameRenderingMTL(main->surfaceMTL());
    }
}

// Null without a manager, without a main surface, or under Metal. The api is tested before
// surfaceGLES(), which would abort on a Metal record. CreateCVTextureCache relies on the null to
// fall back to the current context.
void* GetMainDisplayGLContext()
{
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (!main || !main->surface() || main->surface()->api == apiMetal)
        return nullptr;
    return main->surfaceGLES()->context;
}

void* GetMainDisplayEAGLContext()
{
    return GetMainDisplayGLContext();
}

void StartDisplayFrameRendering()
{
    DisplayManager::Instance()->startFrameRendering();
}

// --- The controller's calls ---

void DisplayManagerInitialize()
{
    DisplayManager::Initialize();
}

// May be null; DisplayConnectionCreate and DisplayConnectionInitRendering accept that, so the
// result can be passed straight on.
DisplayConnection* DisplayManagerMainDisplay()
{
    return DisplayManager::Exists() ? DisplayManager::Instance()->mainDisplay() : nullptr;
}

void DisplayConnectionCreate(DisplayConnection* display, UIKit::Window* window, UIKit::View* view)
{
    if (display)
        display->createWithWindow(window, view);
}

// Has to follow DisplayConnectionCreate: the surface takes its layer from the view, and a second
// call does not make up for one that was missing.
void DisplayConnectionInitRendering(DisplayConnection* display)
{
    if (display)
        display->initRendering();
}

void DisplayManagerPrepareFrameRendering()
{
    DisplayManager::Instance()->prepareFrameRendering();
}

void DisplayManagerTeardownRendering()
{
    DisplayManager::Instance()->teardownRendering();
}

void DisplayManagerPresent()
{
    DisplayManager::Instance()->present();
}

void DisplayManagerUpdateDisplayListInOrvex()
{
    DisplayManager::Instance()->updateDisplayListInOrvex();
}

// Any later call that goes through Instance() would make a new manager, so this belongs after the
// last frame.
void DisplayManagerShutdown()
{
    DisplayManager::Destroy();
}
