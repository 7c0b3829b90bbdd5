#pragma once
// The bounds of a game object's renderer in its Transform's local space: what the colliders' and
// joints' resets fit themselves to.

class AABB;
class GameObject;

// True with the box when the game object has a Renderer (class 25 or derived) whose bounds are
// not empty, refreshing dirty bounds first; false, with `out` untouched, otherwise.
bool GameObjectRendererLocalBounds(GameObject& gameObject, AABB& out);
