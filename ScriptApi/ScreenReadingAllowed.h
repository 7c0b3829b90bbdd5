#pragma once
// Whether scripts may read the screen back: true at start, cleared for good once a texture made
// from a download failed its request's security-policy check. Main thread.

bool ScreenReadingAllowed();
void SetScreenReadingAllowed(bool allowed);
