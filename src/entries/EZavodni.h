#pragma once
// The commands of the competitors window that change records: a new place at the beginning or
// the end of a class, and an e-card number read at the registration stored for a competitor.
// The station that reads the cards is the finish's; this layer reaches it through
// TCardStation, which the finish installs at start-up.

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

// A readout station as the competitors window uses it: switched on and off, and telling when a
// card is put in and when its number has been read.
class TCardStation
{
public:
    virtual ~TCardStation() = default;
    // On: opens port "COM<port>" at the speed of the baud item and detects the station; true
    // when a station answered. Off: closes the port; false.
    virtual bool SetActive(bool active, int port, int baudIndex) = 0;

    std::function<void()> OnCardDetected;
    // The number of the card read; -1 when the read failed.
    std::function<void(int32_t cardNo)> OnCardRead;
};

using TCardStationFactory = std::function<std::unique_ptr<TCardStation>()>;
// Installed by the finish; empty removes it.
void SetCardStationFactory(TCardStationFactory factory);
// nullptr when none is installed.
std::unique_ptr<TCardStation> CreateCardStation();

// Appends a competitor of the class without club and name, entered "in place", whose start in
// every stage is one start interval before the class's first start (at the beginning) or after
// its last start (at the end); that start becomes the class's first or last start. Starts are
// times: 10.00 less 1.30 is 8.30. The new competitor id; -1 when the class does not exist or no
// competitor could be added.
int32_t AddNewPlace(int32_t classId, bool atBeginning);

// Stores a card read at the registration for the competitor. A competitor without a name (or a
// vacant place) takes the person of the archive that has the card when the option DBSearchType
// is 1. Then each individual run of the competitor, in every stage where the card is accepted
// (ConfirmCardUse), takes the card, its use and whether it is a rental card; the rent is booked
// on the club. True when the person came from the archive.
bool StoreReadCard(int32_t competitorId, int32_t cardNo);
