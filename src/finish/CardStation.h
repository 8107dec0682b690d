#pragma once
// The station reader behind the card stations of the entry windows: they read card numbers at
// the registration through the same reader as the finish, with its card log switched off.

// Makes CreateCardStation give station readers.
void InstallCardStation();
