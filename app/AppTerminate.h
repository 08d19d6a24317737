#pragma once

// "End the program" from inside the login, before the main window and its event loop exist: the
// login closes with Cancel and the start-up returns without entering the loop.
void RequestTerminate();
bool TerminateRequested();
void ClearTerminateRequest(); // tests
