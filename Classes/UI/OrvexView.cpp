/*
 * Hosts the game's picture and keeps its pixel size, content orientation and rendering surface in
 * step with the view's layout. The graphics API selects the layer class, which is set on the
 * shared rendering view class. A layout reports the new size to the player and marks the surface
 * when the size differs; the rebuild itself waits for didRotate or a later surface check.
 * Rotations adjust the content orientation, which is also passed to the motion sensors. Touches go
 * straight on to the player.
 */
#include "Classes/UI/OrvexView.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/QuartzCore/Layer.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/IosPlayerGlue/MotionSensors.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include <cmath>

namespace
{
const char* const kLayerClassTypeEncoding = "#8@0:4";

const QuartzCore::LayerClass* GLESLayerClass()
{
    return &QuartzCore::GLESLayer::StaticClass();
}

const QuartzCore::LayerClass* MetalLayerClass()
{
    // Looked up by name at run time, as the framework may not have it.
    return QuartzCore::FindLayerClass("CAMetalLayer");
}

// Pixel sizes from the platform are never negative; a bad one reports 0 rather than wrapping.
unsigned TruncateToPixels(float pixels)
{
    // Fractions are dropped: 1000.7 gives 1000 and 0.9 gives 0. NaN fails the first comparison and
    // infinity the second test, so both give 0 and never reach the cast.
    return pixels >= 1.0f && std::isfinite(pixels) ? static_cast<unsigned>(pixels) : 0u;
}
} // namespace

// --- OrvexRenderingView ---

OrvexRenderingView::OrvexRenderingView(const UIKit::Rect& frame) : UIKit::View(frame) {}

UIKit::ObjectClass& OrvexRenderingView::StaticClass()
{
    // Made on the first call, which also makes the parent class first, whatever the order of
    // static initialisation elsewhere.
    static UIKit::ObjectClass s_Class("OrvexRenderingView", &UIKit::View::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& OrvexRenderingView::GetClass() const
{
    return StaticClass();
}

void OrvexRenderingView::InitializeForAPI(int api)
{
    UIKit::LayerClassImplementation implementation = nullptr;
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        implementation = &GLESLayerClass;
    else if (api == apiMetal)
        implementation = &MetalLayerClass;
    // An API that is none of the three leaves the class as it was.
    if (!implementation)
        return;
    // Only the class's own slot changes: the kit's view class keeps its base layer.
    UIKit::ObjectClass& klass = StaticClass();
    // The first call finds no method of the class's own and uses the constant; later calls replace
    // the implementation and keep the encoding already stored.
    const char* encoding = klass.OwnMethod(UIKit::Selector::kLayerClass) ? klass.FindTypeEncoding(UIKit::Selector::kLayerClass)
                                                                         : kLayerClassTypeEncoding;
    klass.SetOwnMethod(UIKit::Selector::kLayerClass, reinterpret_cast<UIKit::MethodImplementation>(implementation),
                       encoding);
}

// --- OrvexView ---

OrvexView* OrvexView::initFromMainScreen()
{
    UIKit::Screen* screen = UIKit::Screen::Main();
    // With no screen the view is still made, with zero size and scale 1, so the caller gets an
    // object either way.
    if (!screen)
        return new OrvexView(UIKit::MakeRect(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    const float scale = screen->RespondsToNativeScale() ? screen->NativeScale() : screen->Scale();
    return new OrvexView(screen->Bounds(), scale);
}

OrvexView::OrvexView(const UIKit::Rect& frame, float scale) : OrvexRenderingView(frame)
{
    initImpl(frame, scale);
}

OrvexView::OrvexView(const UIKit::Rect& frame) : OrvexView(frame, 1.0f) {}

UIKit::ObjectClass& OrvexView::StaticClass()
{
    // The parent is the rendering view class, the one on which InitializeForAPI sets the layer
    // class.
    static UIKit::ObjectClass s_Class("OrvexView", &OrvexRenderingView::StaticClass());
    return s_Class;
}

UIKit::ObjectClass& OrvexView::GetClass() const
{
    return StaticClass();
}

void OrvexView::initImpl(const UIKit::Rect& frame, float scale)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // Must come before onUpdateSurfaceSize, which reads the scale back to turn points into pixels.
    SetContentScaleFactor(scale);
    SetIsAccessibilityElement(true);
    SetAccessibilityTraits(UIKit::kAccessibilityTraitAllowsDirectInteraction);
    onUpdateSurfaceSize(frame.size);
    // The drawable can be read back (screenshots).
    if (OrvexSelectedRenderingAPI() == apiMetal)
        GetLayer()->SetFramebufferOnly(false);
}

void OrvexView::onUpdateSurfaceSize(UIKit::Size size)
{
    // Remembered in points, for layoutSubviews to compare with the next bounds.
    m_SurfaceSize = size;
    const float scale = ContentScaleFactor();
    const float pixelWidth = size.width * scale;
    const float pixelHeight = size.height * scale;
    // A size of 320 by 480 at scale 2 is reported as 640 by 960. The player's answer replaces the
    // view's content orientation.
    m_CurOrientation =
        PlayerUpdateSurfaceSize(TruncateToPixels(pixelWidth), TruncateToPixels(pixelHeight), contentOrientation());
    // The motion sensors turn their vectors to the content as it is shown.
    MotionSensors::SetContentOrientation(m_CurOrientation);
    // Keeps the pixel size with its fractions, unlike the whole numbers given to the player.
    if (OrvexSelectedRenderingAPI() == apiMetal)
        m_MetalDrawableSize = UIKit::Size{pixelWidth, pixelHeight};
}

void OrvexView::layoutSubviews()
{
    const UIKit::Size bounds = Bounds().size;
    // Compared before onUpdateSurfaceSize, which overwrites m_SurfaceSize and would hide the
    // difference. The mark is only raised here; an unchanged layout does not clear one still
    // waiting, recreateGLESSurface does.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_RecreateView = true;
    onUpdateSurfaceSize(bounds);
    UIKit::View::layoutSubviews();
}

void OrvexView::willRotateToOrientation(int toOrientation, int fromOrientation)
{
    const int to = ConvertToOrvexScreenOrientation(toOrientation);
    const int from = ConvertToOrvexScreenOrientation(fromOrientation);
    // The content turns by the same angle as the interface, from wherever it stands. With content
    // at 4 and the interface going from 1 to 3, the turn is +90 and the content ends at 1. With no
    // known start, the content simply takes the new orientation.
    if (from != 0)
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
    else
        m_CurOrientation = to;
    MotionSensors::SetContentOrientation(m_CurOrientation);
}

void OrvexView::didRotate()
{
    // Without a change of size there is no mark, and the existing surface is kept, as in a half
    // turn with equal bounds.
    if (!m_RecreateView)
        return;
    recreateGLESSurface();
    // The repaint inside the rebuild is not presented; this one follows with skipPresent lowered,
    // so that the rotated picture can be shown.
    if (engineReady && !PlayerIsPaused())
        RepaintFrame();
}

// This and the three handlers below pass the set and the event on as they came, and do not call
// the base view's handlers.
void OrvexView::touchesBegan(const UIKit::TouchSet* touches, const UIKit::Event* event)
{
    PlayerTouchesBegan(touches, event);
}

void OrvexView::touchesMoved(const UIKit::TouchSet* touches, const UIKit::Event* event)
{
    PlayerTouchesMoved(touches, event);
}

void OrvexView::touchesEnded(const UIKit::TouchSet* touches, const UIKit::Event* event)
{
    PlayerTouchesEnded(touches, event);
}

void OrvexView::touchesCancelled(const UIKit::TouchSet* touches, const UIKit::Event* event)
{
    PlayerTouchesCancelled(touches, event);
}
