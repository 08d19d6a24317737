#pragma once

// Makes the bill windows known to the main window by their form names.
void registerBillWindows();
