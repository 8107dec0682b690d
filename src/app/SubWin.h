#pragma once
// Wrappers of the operating system's services.

// Waits without blocking the program: timers, painting and socket events keep running, so
// the caller's own event handlers may run again meanwhile.
void WaitSeconds(double seconds);
