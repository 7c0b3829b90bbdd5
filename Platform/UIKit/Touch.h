#pragma once
// Touches as views receive them. The shell hands the sets on unchanged (to the engine's touch
// table), so to views they are opaque; the records carry what a touch source fills in. A touch
// source keeps one record per finger from its first event to its last, and the engine tells
// fingers apart by the record's address: keep a record alive (and at its address) while its
// finger is down, and reuse it for no other finger until the frame after its end. Main thread.

#include "Platform/UIKit/Geometry.h"

#include <cstddef>
#include <vector>

namespace UIKit
{
class View;

enum class TouchPhase
{
    kBegan = 0,
    kMoved = 1,
    kStationary = 2,
    kEnded = 3,
    kCancelled = 4,
};

struct Touch
{
    TouchPhase m_Phase = TouchPhase::kBegan;
    Point m_Location;         // in the view's points
    Point m_PreviousLocation; // in the view's points
    int m_TapCount = 1;
    double m_Timestamp = 0.0; // seconds of system uptime at the latest event
    View* m_View = nullptr;   // the view the touch started in

    // The location in the points of another view of the same hierarchy (origin top left); a null
    // view or the touch's own view gives m_Location as it stands.
    Point LocationInView(const View* view) const;
    Point PreviousLocationInView(const View* view) const;
};

// A set of touches (not owned).
class TouchSet
{
public:
    std::size_t Count() const { return m_Touches.size(); }
    const Touch* At(std::size_t index) const { return index < m_Touches.size() ? m_Touches[index] : nullptr; }
    void Add(const Touch* touch);
    void Remove(const Touch* touch);
    bool Contains(const Touch* touch) const;
    void Clear() { m_Touches.clear(); }

private:
    std::vector<const Touch*> m_Touches;
};

// A touch event: every touch down now.
class Event
{
public:
    const TouchSet& AllTouches() const { return m_AllTouches; }
    TouchSet& AllTouches() { return m_AllTouches; }
    double Timestamp() const { return m_Timestamp; }
    void SetTimestamp(double timestamp) { m_Timestamp = timestamp; }

private:
    TouchSet m_AllTouches;
    double m_Timestamp = 0.0;
};
} // namespace UIKit
