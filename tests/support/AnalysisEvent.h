#pragma once
// The list event (ListEvent.h) for the analysis table: its class H21 with the split places
// calculated as the menu does, plus "Tom & <Jerry>" of club LPU, who ties the best first leg,
// loses 120 % and more on the second, about 10 % on the third and, like everyone, has no finish
// split. English texts; the stage dated 7 May 2011 at "Lhota & Co" by "OK <Test>".

#include "common/SubLan.h"
#include "data/Competitors.h"
#include "reports/PlaceCalc.h"
#include "support/ListEvent.h"

class AnalysisEvent : public ListEvent
{
public:
    int32_t tom = 0;

    bool build(StoreMode mode)
    {
        LanguageIndex = 2;
        if (!ListEvent::build(mode)) return false;
        TEventSettings &s = EventSettingsBuf;
        s.StageDates[1] = {7, 5, 2011};
        s.Organiser = QStringLiteral("OK <Test>");
        s.StagePlaces = QStringLiteral("Lhota & Co|Dolní");
        const int32_t person = EventStore::addPerson(QStringLiteral("Tom & <Jerry>"), lpu);
        tom = EventStore::addRun(1, 0, 0, person, h21, [](TRunRecord &r) {
            r.Run = true;
            r.StartTime = t(1.00);
            r.RunTime = t(45.00);
        });
        // Bedřich's legs are 8.52 each, the best of the class.
        StoreSplit(1, tom, 1, 8.52, 8.52);
        StoreSplit(1, tom, 2, 28.52, 20.00);
        StoreSplit(1, tom, 3, 38.37, 9.45);
        CalculateSplitPlaces();
        return true;
    }
};
