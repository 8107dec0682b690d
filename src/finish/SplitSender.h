#pragma once
// The way from a station of this instance (the radio-punch reader) to the application server:
// the server installs its sender while its window exists; without one a split goes nowhere.

#include <cstdint>
#include <functional>

using TSplitSender = std::function<void(int32_t runId, int controlOrder, int controlCode)>;

// An empty sender removes the one installed.
void SetSplitSender(TSplitSender sender);
// Relays one split record through the server when it runs; otherwise nothing happens.
void SendSplitToServer(int32_t runId, int controlOrder, int controlCode);
