#pragma once
// The one full-screen view the engine draws into, and its base whose layer class is chosen at run
// time. OrvexView tracks its size in points and the orientation of its content, reports the
// surface size in pixels to the engine's screen manager, rebuilds the rendering surface through
// the main display connection when it has to, and hands every touch to the engine unchanged.
// Main thread.

#include "Platform/UIKit/View.h"

// Adds no state: its class record carries the layer-class slot that InitializeForAPI installs.
class OrvexRenderingView : public UIKit::View
{
public:
    explicit OrvexRenderingView(const UIKit::Rect& frame);

    // "OrvexRenderingView", a subclass of the kit's view class.
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;

    // Installs the class's layer class for the API: the OpenGL ES layer for 2 and 3, the class
    // named "CAMetalLayer" for 4 (registered by the Metal probe), nothing for other values.
    // Once at launch, before any view of the class exists.
    static void InitializeForAPI(int api);
};

class OrvexView : public OrvexRenderingView
{
public:
    // The main screen's bounds (zero without a main screen) at its native scale (or scale).
    static OrvexView* initFromMainScreen();
    OrvexView(const UIKit::Rect& frame, float scale);
    // Scale 1.
    explicit OrvexView(const UIKit::Rect& frame);

    // "OrvexView", a subclass of OrvexRenderingView.
    static UIKit::ObjectClass& StaticClass();
    UIKit::ObjectClass& GetClass() const override;

    // Stores the size in points and tells the engine the pixel size (truncated) with the content
    // orientation; keeps the orientation it answers.
    void onUpdateSurfaceSize(UIKit::Size size);
    // A bounds size other than the last reported one marks the surface for a rebuild.
    void layoutSubviews() override;
    // Interface orientations (0 = unknown: the start-up case).
    void willRotateToOrientation(int toOrientation, int fromOrientation);
    // After a bounds change: rebuilds the surface and draws one frame.
    void didRotate();
    // Rebuilds the surface when the bounds changed or the wanted parameters differ from it.
    void recreateGLESSurfaceIfNeeded();
    // Rebuilds the main display's surface (once graphics are up); clears the rebuild mark.
    void recreateGLESSurface();

    void touchesBegan(const UIKit::TouchSet* touches, const UIKit::Event* event) override;
    void touchesMoved(const UIKit::TouchSet* touches, const UIKit::Event* event) override;
    void touchesEnded(const UIKit::TouchSet* touches, const UIKit::Event* event) override;
    void touchesCancelled(const UIKit::TouchSet* touches, const UIKit::Event* event) override;

    // Engine orientation code of the content: 1 to 4, 0 before the first rotation.
    int contentOrientation() const { return m_CurOrientation; }
    UIKit::Size surfaceSize() const { return m_SurfaceSize; }
    bool needsSurfaceRecreation() const { return m_RecreateView; }
    // The drawable size a Metal layer would get, unrounded (no Metal layer exists here, so the
    // view keeps it).
    UIKit::Size metalDrawableSize() const { return m_MetalDrawableSize; }

private:
    void initImpl(const UIKit::Rect& frame, float scale);

    UIKit::Size m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
    UIKit::Size m_MetalDrawableSize;
};

// The frame driver's and the controller's surface checks on the main view (null: nothing).
void RecreateGLESSurfaceIfNeeded(OrvexView* view);
void RecreateGLESSurface(OrvexView* view);
