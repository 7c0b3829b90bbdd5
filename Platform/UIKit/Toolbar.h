#pragma once
// Toolbars and their bar items: system Done and Cancel buttons with a target action, and items
// that carry a custom view (a text field in the toolbar). Nothing is drawn; tests tap the items.
// Main thread.

#include "Platform/UIKit/View.h"

#include <functional>
#include <vector>

namespace UIKit
{
enum class BarButtonSystemItem
{
    kDone,
    kCancel,
    kCustomView,
};

class BarButtonItem
{
public:
    // A system button that calls action when tapped.
    BarButtonItem(BarButtonSystemItem item, std::function<void()> action);
    // An item that shows view (not owned).
    explicit BarButtonItem(View* customView);

    BarButtonSystemItem SystemItem() const { return m_Item; }
    View* CustomView() const { return m_CustomView; }
    // The user taps the item (tests): runs its action, if any.
    void Tap() const;

private:
    BarButtonSystemItem m_Item;
    std::function<void()> m_Action;
    View* m_CustomView = nullptr;
};

class Toolbar : public View
{
public:
    explicit Toolbar(const Rect& frame) : View(frame) {}

    // Items are not owned; a custom view joins the toolbar's subviews while its item is set.
    const std::vector<BarButtonItem*>& Items() const { return m_Items; }
    void SetItems(const std::vector<BarButtonItem*>& items);
    // Taps the first item of that kind (tests); false when there is none.
    bool TapItem(BarButtonSystemItem item) const;

private:
    std::vector<BarButtonItem*> m_Items;
};
} // namespace UIKit
