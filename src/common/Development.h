#pragma once
// Whether the program runs on a development machine: the project file "trkn.dpr" lies in the
// program folder, or the developer self-tests are running. There finish processing and ticket
// printing also write what they print to the event's ".card" file, and the main window offers
// the self-tests.

// Set by the self-tests while they run.
extern bool SelfTestRun;

bool DevelopmentMachine();
