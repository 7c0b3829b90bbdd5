#pragma once
// Small routines that other engine modules call and that keep no state of their own.

class MonoBehaviour;

// 1 / x for x > 0.00001, else 1 (also for 0, negatives and NaN): a finite, positive inverse step.
float SafeReciprocal(float x);

// The script component showing a user-authorization dialog: always null, as nothing in the player
// ever raises an authorization request, so every GUI event is dispatched as usual.
MonoBehaviour* GetUserAuthorizationDialog();
