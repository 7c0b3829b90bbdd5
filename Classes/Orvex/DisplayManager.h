#pragma once
// The display manager keeps one display connection per screen: its window, its view and one
// rendering surface record. It is the shell's single place where the rendering of every screen
// is prepared, started, presented and torn down each frame. Screen connect and disconnect
// notifications keep the set current and make the engine rebuild its display list. The plain
// entry points at the end let the engine count displays, ask for their sizes and buffers and
// request a rendering resolution. Main thread only.

#include "Platform/UIKit/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

struct RenderSurfaceBase;
namespace Metal
{
class CommandQueue;
class Device;
class Drawable;
class MetalLayer;
class Texture;
} // namespace Metal
namespace QuartzCore
{
class GLESContext;
class GLESLayer;
} // namespace QuartzCore
namespace UIKit
{
class Screen;
class View;
class Window;
} // namespace UIKit

// The common part of a display's surface record.
struct OrvexDisplaySurfaceBase
{
    RenderSurfaceBase* targetColorBuffer;
    RenderSurfaceBase* targetDepthBuffer;
    // Set only while rendering goes to an offscreen target or a multisample buffer.
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    int32_t msaaSamples;
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t allowScreenshot;
    int32_t api;
};

// The OpenGL ES record: the base, the layer and context, nine GL names.
struct OrvexDisplaySurfaceGLES : OrvexDisplaySurfaceBase
{
    QuartzCore::GLESLayer* layer;     // the view's layer (not owned: the view owns it)
    QuartzCore::GLESContext* context; // owned (one reference)
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
    // With multisampling targetColorBuffer is the multisample renderbuffer; the copy to the
    // screen needs the surface of the texture the resolve wrote, kept here (null otherwise).
    RenderSurfaceBase* targetResolveColorBuffer;
};

// The Metal record: the base, nine objects and two words (both records are allocated at one
// size). Textures, drawable, device and queue are held with one reference each; the layer is the
// view's.
struct OrvexDisplaySurfaceMTL : OrvexDisplaySurfaceBase
{
    Metal::MetalLayer* layer;
    Metal::Device* device;
    Metal::CommandQueue* commandQueue;
    Metal::Drawable* drawable;        // the current frame's, null between frames
    Metal::Texture* systemColorRB;    // the drawable's texture
    Metal::Texture* targetColorRT;    // offscreen colour target
    Metal::Texture* targetAAColorRT;  // multisample colour
    Metal::Texture* depthRB;          // Depth32Float
    Metal::Texture* stencilRB;        // Stencil8
    uint32_t colorFormat;             // 80, or 81 with srgb
    uint32_t unusedWord;              // stays 0
};

// Passed by value to recreateSurface; a render size of 0 or less means the screen's.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW;
    int32_t renderH;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

// How a connection of an external screen makes its rendering view (default: an
// OrvexRenderingView; null restores it).
using DisplayRenderingViewFactory = UIKit::View* (*)(const UIKit::Rect& frame);
void SetDisplayRenderingViewFactory(DisplayRenderingViewFactory factory);

class DisplayConnection
{
public:
    // Stores the screen, sets its current mode to the preferred one and its overscan
    // compensation to the inset-application-frame mode.
    explicit DisplayConnection(UIKit::Screen* screen);
    // Destroys the surface (system part, target, depth, engine surfaces, then context), then the
    // window and view it made itself.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's window and view (not owned); the screen size follows the view's layer.
    void createWithWindow(UIKit::Window* window, UIKit::View* view);
    // External screens only: a window and view of the screen's bounds (owned).
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Creates the surface record once.
    void initRendering();
    // (Re)creates the parts of the surface the parameters change; the device's screen figures
    // follow it.
    void recreateSurface(RenderingSurfaceParams params);
    // Applied at the next present.
    void requestRenderingResolution(UIKit::Size size);
    // Presents this screen's frame, then carries out a pending resolution change.
    void present();

    UIKit::Screen* screen() const { return m_Screen; }
    UIKit::Window* window() const { return m_Window; }
    UIKit::View* view() const { return m_View; }
    UIKit::Size screenSize() const { return m_ScreenSize; }
    OrvexDisplaySurfaceBase* surface() const { return m_Surface; }
    // The record typed for its API (an assertion failure for the other API).
    OrvexDisplaySurfaceGLES* surfaceGLES() const;
    OrvexDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    UIKit::Size requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    void destroySurface();
    void recreateSurfaceParts(RenderingSurfaceParams params);

    bool m_NeedRecreateSurface = false;
    UIKit::Size m_RequestedRenderingSize = {-1.0f, -1.0f};
    UIKit::Screen* m_Screen = nullptr;
    UIKit::Window* m_Window = nullptr;
    UIKit::View* m_View = nullptr;
    bool m_OwnsWindowAndView = false;
    UIKit::Size m_ScreenSize = {0.0f, 0.0f};
    OrvexDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    // Creates the instance; a second call is an assertion failure.
    static void Initialize();
    // The instance, made on first use.
    static DisplayManager* Instance();
    // Destroys the instance and every connection (the controller's end, tests).
    static void Destroy();
    static bool Exists();

    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int displayCount() const { return static_cast<int>(m_Connections.size()); }
    // The screen's connection or null (the subscript).
    DisplayConnection* display(const UIKit::Screen* screen) const;
    bool displayAvailable(const UIKit::Screen* screen) const { return display(screen) != nullptr; }
    // Replaces an earlier connection of the same screen.
    void registerScreen(UIKit::Screen* screen);
    // Every connection that has a surface record, in the map's order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;

    void prepareFrameRendering();
    void startFrameRendering();
    void present();
    void teardownRendering();
    void updateDisplayListInOrvex();

    void screenDidConnect(UIKit::Screen* screen);
    void screenDidDisconnect(UIKit::Screen* screen);

private:
    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    struct Entry
    {
        UIKit::Screen* screen;
        DisplayConnection* connection;
    };
    std::vector<Entry> m_Connections; // screen order of registration
    DisplayConnection* m_MainDisplay = nullptr;
};

// What the manager was asked for since the last reset (tests).
struct DisplayManagerCounters
{
    int prepareFrameRendering = 0;
    int startFrameRendering = 0;
    int present = 0;
    int teardownRendering = 0;
    int updateDisplayList = 0;
};
DisplayManagerCounters& GetDisplayManagerCounters();
void ResetDisplayManagerCounters();

// --- Plain entry points (the engine's display scripting API, camera code and back ends) ---
int GetDisplayCount();
int IsDisplayAvailable(void* display);
void GetDisplaySize(void* display, int* width, int* height);
void GetDisplayRenderBuffers(void* display, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void SetDisplayRenderingResolution(void* display, int width, int height);
// Makes sure the screen has a view and a surface.
void ActivateDisplay(DisplayConnection* connection);
// The main display's OpenGL ES context (two entries, the same value).
void* GetMainDisplayGLContext();
void* GetMainDisplayEAGLContext();
void StartDisplayFrameRendering();

// --- The controller's calls (OrvexAppController.cpp) ---
void DisplayManagerInitialize();
DisplayConnection* DisplayManagerMainDisplay();
void DisplayConnectionCreate(DisplayConnection* display, UIKit::Window* window, UIKit::View* view);
void DisplayConnectionInitRendering(DisplayConnection* display);
void DisplayManagerPrepareFrameRendering();
void DisplayManagerTeardownRendering();
void DisplayManagerPresent();
void DisplayManagerUpdateDisplayListInOrvex();
void DisplayManagerShutdown();
