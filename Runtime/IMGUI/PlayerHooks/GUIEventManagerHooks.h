#pragma once

// Wires the GUI event manager and the GUI state into the engine: start-up and shut-down, the
// player loop's event, mouse-used and repaint calls, and the script behaviours' OnGUI hooks. A
// registration function of the player's table. It sits above the player, whose loop and shut-down
// steps it sets; the GUI itself stays below it.
void InstallGUIEventManager();
