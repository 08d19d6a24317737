#pragma once

// Registers the frame's own windows (navigation, settings, about) with the window registry.
void registerAppWindows();
