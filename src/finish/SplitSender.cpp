#include "finish/SplitSender.h"

#include <utility>

namespace {

TSplitSender &installedSender()
{
    static TSplitSender sender;
    return sender;
}

} // namespace

void SetSplitSender(TSplitSender sender)
{
    installedSender() = std::move(sender);
}

void SendSplitToServer(int32_t runId, int controlOrder, int controlCode)
{
    // A copy: the sender may remove itself while it sends.
    const TSplitSender sender = installedSender();
    if (sender) sender(runId, controlOrder, controlCode);
}
