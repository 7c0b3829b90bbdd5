/*
 * Keeps a view's geometry, layer, hierarchy and layout consistent. Centre, bounds and transform
 * determine the frame, and the geometry setters pass the result on to the layer if one exists. A
 * change of the bounds size also marks the view for layout and resizes its children by their
 * masks, which repeats down the tree through SetFrame. Parent and child links are plain pointers
 * that AddSubview, RemoveFromSuperview and the destructor keep matched on both sides.
 */
#include "Platform/UIKit/View.h"

#include "Platform/QuartzCore/Layer.h"
#include "Platform/UIKit/ObjectClass.h"

#include <algorithm>
#include <cmath>

namespace UIKit
{
namespace
{
bool s_AnimationsEnabled = true;

const QuartzCore::LayerClass* BaseLayerClass()
{
    return &QuartzCore::Layer::StaticClass();
}

ObjectClass* MakeViewClass()
{
    auto* viewClass = new ObjectClass("View", nullptr);
    viewClass->SetOwnMethod(Selector::kLayerClass, reinterpret_cast<MethodImplementation>(&BaseLayerClass),
                            "#@:");
    return viewClass;
}

// One of the flexible parts along an axis takes the change; several share it evenly.
void Distribute(float delta, bool flexibleLow, bool flexibleSize, bool flexibleHigh, float& origin,
                float& size)
{
    // A flexible high margin counts as a part but has nothing to write, since its share is the
    // space after the view. With a delta of 30 and a flexible low margin and size, each part gets
    // 15: the origin moves by 15 and the size grows by 15.
    const int parts = int(flexibleLow) + int(flexibleSize) + int(flexibleHigh);
    if (parts == 0 || delta == 0.0f)
        return;
    const float share = delta / float(parts);
    if (flexibleLow)
        origin += share;
    if (flexibleSize)
        size = std::max(0.0f, size + share);
}
} // namespace

View::View(const Rect& frame)
    : m_Frame(frame), m_Bounds(MakeRect(0.0f, 0.0f, frame.size.width, frame.size.height)),
      m_Center(Point{frame.origin.x + frame.size.width * 0.5f, frame.origin.y + frame.size.height * 0.5f})
{
}

View::~View()
{
    // Unlinking on both sides leaves no pointer to this view in its parent or children. The
    // children themselves are not deleted; the layer is owned and is.
    RemoveFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
    delete m_Layer;
}

ObjectClass& View::StaticClass()
{
    // Made on first use and never deleted, so the record stays valid until the process ends.
    static ObjectClass* s_Class = MakeViewClass();
    return *s_Class;
}

ObjectClass& View::GetClass() const
{
    return StaticClass();
}

void View::UpdateFrame()
{
    const float w = m_Bounds.size.width;
    const float h = m_Bounds.size.height;
    if (AffineTransformIsIdentity(m_Transform))
    {
        m_Frame = MakeRect(m_Center.x - w * 0.5f, m_Center.y - h * 0.5f, w, h);
    }
    else
    {
        // The box is computed around the origin and then moved to the centre. A 100 by 50 view
        // under a quarter turn gets a frame of 50 by 100 around the same centre.
        const Rect box = RectApplyAffineTransform(MakeRect(-w * 0.5f, -h * 0.5f, w, h), m_Transform);
        m_Frame =
            MakeRect(m_Center.x + box.origin.x, m_Center.y + box.origin.y, box.size.width, box.size.height);
    }
    SyncLayerGeometry();
}

void View::SetFrame(const Rect& frame)
{
    // Saved before the bounds change, because the children's resize works from the difference
    // between old and new size.
    const Size oldSize = m_Bounds.size;
    m_Center = Point{frame.origin.x + frame.size.width * 0.5f, frame.origin.y + frame.size.height * 0.5f};
    m_Bounds.size = frame.size;
    if (AffineTransformIsIdentity(m_Transform))
    {
        // Kept as given: recomputing it from the centre could move it by a rounding step.
        m_Frame = frame;
        SyncLayerGeometry();
    }
    else
    {
        UpdateFrame();
    }
    // A move without a change of size causes no layout and no resizing of children.
    if (!(oldSize == m_Bounds.size))
        BoundsSizeChanged(oldSize);
}

void View::SetBounds(const Rect& bounds)
{
    const Size oldSize = m_Bounds.size;
    m_Bounds = bounds;
    UpdateFrame();
    if (!(oldSize == m_Bounds.size))
        BoundsSizeChanged(oldSize);
}

void View::SetCenter(const Point& center)
{
    m_Center = center;
    UpdateFrame();
}

void View::SetTransform(const AffineTransform& transform)
{
    m_Transform = transform;
    UpdateFrame();
}

void View::SetContentScaleFactor(float scale)
{
    // Written as a negated comparison so that NaN is refused too; isfinite then refuses infinity.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    m_ContentScaleFactor = scale;
    if (m_Layer != nullptr)
        m_Layer->SetContentsScale(scale);
}

QuartzCore::Layer* View::GetLayer()
{
    if (m_Layer != nullptr)
        return m_Layer;
    const QuartzCore::LayerClass* layerClass = nullptr;
    // The lookup starts at the record GetClass answers, so a subclass chooses its layer by
    // overriding GetClass. The cast must restore the exact signature the slot was stored with.
    if (MethodImplementation implementation = GetClass().FindMethod(Selector::kLayerClass))
        layerClass = reinterpret_cast<LayerClassImplementation>(implementation)();
    if (layerClass != nullptr && layerClass->m_Create != nullptr)
        m_Layer = layerClass->m_Create();
    // A class that answers none (or a factory that fails) still gets a layer, as every view has one.
    if (m_Layer == nullptr)
        m_Layer = new QuartzCore::Layer();
    // Scale and geometry set before the layer existed were kept only in the view, so they are
    // copied over now.
    m_Layer->SetContentsScale(m_ContentScaleFactor);
    SyncLayerGeometry();
    return m_Layer;
}

void View::SyncLayerGeometry()
{
    if (m_Layer == nullptr)
        return;
    m_Layer->SetBounds(QuartzCore::LayerRect{m_Bounds.origin.x, m_Bounds.origin.y, m_Bounds.size.width,
                                             m_Bounds.size.height});
    m_Layer->SetFrame(
        QuartzCore::LayerRect{m_Frame.origin.x, m_Frame.origin.y, m_Bounds.size.width, m_Bounds.size.height});
}

void View::BoundsSizeChanged(const Size& oldSize)
{
    m_NeedsLayout = true;
    if (!m_AutoresizesSubviews)
        return;
    const std::vector<View*> children = m_Subviews;
    for (View* child : children)
        child->ResizeWithOldSuperviewSize(oldSize);
}

void View::ResizeWithOldSuperviewSize(const Size& oldSize)
{
    if (m_Superview == nullptr || m_AutoresizingMask == kAutoresizingNone)
        return;
    // The superview's bounds must already hold the new size here. If it grows from 320 to 480
    // wide, a child at x 10 with width 300 and only a flexible width becomes 460 wide.
    const Size newSize = m_Superview->m_Bounds.size;
    Rect frame = m_Frame;
    const unsigned m = m_AutoresizingMask;
    Distribute(newSize.width - oldSize.width, (m & kAutoresizingFlexibleLeftMargin) != 0,
               (m & kAutoresizingFlexibleWidth) != 0, (m & kAutoresizingFlexibleRightMargin) != 0,
               frame.origin.x, frame.size.width);
    Distribute(newSize.height - oldSize.height, (m & kAutoresizingFlexibleTopMargin) != 0,
               (m & kAutoresizingFlexibleHeight) != 0, (m & kAutoresizingFlexibleBottomMargin) != 0,
               frame.origin.y, frame.size.height);
    if (!(frame == m_Frame))
        SetFrame(frame);
}

void View::AddSubview(View* view)
{
    if (view == nullptr || view == this)
        return;
    // A view cannot hold one of its own ancestors.
    for (View* ancestor = m_Superview; ancestor != nullptr; ancestor = ancestor->m_Superview)
        if (ancestor == view)
            return;
    // Leaving the current parent first keeps a view in one child list at a time. Adding it again
    // to the same parent moves it to the end.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

Window* View::GetWindow()
{
    // Climbs the parents until an override answers; a root that does not override this gives null.
    return m_Superview != nullptr ? m_Superview->GetWindow() : nullptr;
}

void View::layoutSubviews() {}

void View::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a SetNeedsLayout made inside layoutSubviews survives for the
        // next pass.
        m_NeedsLayout = false;
        layoutSubviews();
    }
    // Copied: a layout may add or remove subviews.
    const std::vector<View*> children = m_Subviews;
    // The pointer is looked up in the live list before it is used. A child that an earlier layout
    // removed or destroyed is no longer there and is skipped.
    for (View* child : children)
        if (std::find(m_Subviews.begin(), m_Subviews.end(), child) != m_Subviews.end())
            child->LayoutIfNeeded();
}

void View::touchesBegan(const TouchSet*, const Event*) {}
void View::touchesMoved(const TouchSet*, const Event*) {}
void View::touchesEnded(const TouchSet*, const Event*) {}
void View::touchesCancelled(const TouchSet*, const Event*) {}

void View::SetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool View::AreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}
} // namespace UIKit
