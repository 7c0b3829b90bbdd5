#pragma once
// Views: geometry (frame, bounds, centre, transform), the content scale, the layer made from the
// class's layer-class slot, the hierarchy, layout with autoresizing, touch handlers. Nothing is
// drawn by this layer. Every subclass that wants its own class slots answers its own ObjectClass
// record from GetClass() (superclass: its base's record). Main thread.

#include "Platform/UIKit/Geometry.h"

#include <functional>
#include <vector>

namespace QuartzCore
{
class Layer;
struct LayerClass;
} // namespace QuartzCore

namespace UIKit
{
class Event;
class ObjectClass;
class TouchSet;
class Window;

// The implementation type of Selector::kLayerClass (a class method): answers the layer class, or
// null for the base layer.
using LayerClassImplementation = const QuartzCore::LayerClass* (*)();

enum AutoresizingMask : unsigned
{
    kAutoresizingNone = 0,
    kAutoresizingFlexibleLeftMargin = 1u << 0,
    kAutoresizingFlexibleWidth = 1u << 1,
    kAutoresizingFlexibleRightMargin = 1u << 2,
    kAutoresizingFlexibleTopMargin = 1u << 3,
    kAutoresizingFlexibleHeight = 1u << 4,
    kAutoresizingFlexibleBottomMargin = 1u << 5,
};

// Accessibility traits the shell sets.
enum AccessibilityTraits : unsigned long long
{
    kAccessibilityTraitNone = 0,
    kAccessibilityTraitAllowsDirectInteraction = 1ull << 13,
};

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The record of the kit's view class, "View"; its layer-class slot answers the base layer.
    static ObjectClass& StaticClass();
    // The class of this object; subclasses with class slots of their own override it.
    virtual ObjectClass& GetClass() const;

    // Geometry. The frame is the bounding box of the bounds, transformed about the centre.
    const Rect& Frame() const { return m_Frame; }
    // Sets the centre and the bounds size from the frame (with a transform other than the
    // identity the platform leaves this undefined; here the frame is taken as untransformed).
    void SetFrame(const Rect& frame);
    Rect Bounds() const { return m_Bounds; }
    void SetBounds(const Rect& bounds);
    Point Center() const { return m_Center; }
    void SetCenter(const Point& center);
    const AffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform);

    float ContentScaleFactor() const { return m_ContentScaleFactor; }
    // Also the layer's contents scale. Scales of 0 or less (or not a number) are ignored.
    void SetContentScaleFactor(float scale);
    bool Hidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // The layer, made on first use from the class's layer-class slot (the base layer when the
    // slot answers null); it follows the view's bounds, frame and content scale.
    QuartzCore::Layer* GetLayer();
    bool HasLayer() const { return m_Layer != nullptr; }

    // The hierarchy does not own its views; a view leaves its parent when destroyed.
    void AddSubview(View* view);
    void RemoveFromSuperview();
    View* Superview() const { return m_Superview; }
    const std::vector<View*>& Subviews() const { return m_Subviews; }
    // Moves a subview to the end of the list (drawn last, above its siblings).
    void BringSubviewToFront(View* view);
    // The window this view is in (itself for a window); null when none.
    virtual Window* GetWindow();

    // Layout. layoutSubviews is the platform's message (the base does nothing); a change of the
    // bounds size marks the view and resizes the subviews by their autoresizing masks when
    // AutoresizesSubviews is on. LayoutIfNeeded lays out this view if marked, then its subviews.
    virtual void layoutSubviews();
    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    void LayoutIfNeeded();
    unsigned AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool AutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }

    // Touch handling; the platform's messages (the base does nothing with them). touches are the
    // changed ones; event->AllTouches() every touch down. Either may be null when the caller has none.
    virtual void touchesBegan(const TouchSet* touches, const Event* event);
    virtual void touchesMoved(const TouchSet* touches, const Event* event);
    virtual void touchesEnded(const TouchSet* touches, const Event* event);
    virtual void touchesCancelled(const TouchSet* touches, const Event* event);
    bool MultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    bool ExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool IsAccessibilityElement() const { return m_IsAccessibilityElement; }
    void SetIsAccessibilityElement(bool element) { m_IsAccessibilityElement = element; }
    unsigned long long AccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(unsigned long long traits) { m_AccessibilityTraits = traits; }

    // The class-wide animation switch (on at start). Nothing animates here; the shell's switch is kept.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

    // animateWithDuration:animations:completion:. The animations run at once (what they set is the
    // end state; nothing is drawn in between); the completion runs with finished = true on the main
    // run loop once the duration has passed, or earlier through CompletePendingAnimations. Either
    // block may be empty. Main thread.
    static void AnimateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    // Animations whose completion has not run yet.
    static int PendingAnimationCount();
    // Tests: runs the completions pending now, oldest first (those they start stay pending);
    // answers how many ran.
    static int CompletePendingAnimations();

private:
    void UpdateFrame();
    void BoundsSizeChanged(const Size& oldSize);
    void ResizeWithOldSuperviewSize(const Size& oldSize);
    void SyncLayerGeometry();

    Rect m_Frame;
    Rect m_Bounds;
    Point m_Center;
    AffineTransform m_Transform;
    float m_ContentScaleFactor = 1.0f;
    bool m_Hidden = false;
    bool m_NeedsLayout = true;
    bool m_AutoresizesSubviews = true;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
    bool m_IsAccessibilityElement = false;
    unsigned m_AutoresizingMask = kAutoresizingNone;
    unsigned long long m_AccessibilityTraits = kAccessibilityTraitNone;
    QuartzCore::Layer* m_Layer = nullptr;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
};
} // namespace UIKit
