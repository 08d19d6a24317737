#pragma once

// Makes the master-data list windows known to the main window by their form names.
void registerMasterDataWindows();
