/*
 * Adapts the finish reader to the entry windows' station interface, forwarding its card events and
 * reporting whether a station was detected.
 */
#include "finish/CardStation.h"

#include "entries/EZavodni.h"
#include "finish/ElPunObj.h"

namespace {

class TElPunCardStation : public TCardStation
{
public:
    TElPunCardStation()
    {
        FReader.LogEnabled = false;
        // OnCardDetected is tested at each event, so it may be set after construction.
        FReader.OnCardDetected = [this](TElPunObj *) {
            if (OnCardDetected) OnCardDetected();
        };
        FReader.OnCardRead = [this](TElPunObj *sender) {
            if (OnCardRead) OnCardRead(sender->ECard.CardNo);
        };
    }

    bool SetActive(bool active, int port, int baudIndex) override
    {
        FReader.SetStationActive(active, port, baudIndex);
        // Switching off also returns false, without detection.
        if (!active) return false;
        return int(FReader.DetectStation()) > 0;
    }

private:
    TElPunObj FReader;
};

} // namespace

void InstallCardStation()
{
    SetCardStationFactory([] { return std::make_unique<TElPunCardStation>(); });
}
