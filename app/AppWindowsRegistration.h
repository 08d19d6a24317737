#pragma once

// Registers the frame's own windows (the navigation window) with the window registry.
void registerAppWindows();
