#pragma once
// What the find-competitor dialog looks up for a card that no run of the stage has: the card's
// owner as the person archive knows him, an existing competitor named by id, and a new
// competitor made from a name, a class and a club. The dialog only shows and asks.

#include <QtCore/QString>
#include <cstdint>

// The archive's owner of the card. The club is the archived club short name, or the club's
// name when it has none and the name fits the event's club short names; it is given only when
// the event has a club of that short name. False when the archive does not know the card.
bool ArchivedCardOwner(int32_t cardNo, QString &name, QString &club);

// The competitor whose individual run of the current stage has the id typed: his person id,
// name and the run's class name. False when there is none.
bool CompetitorOfIdText(const QString &idText, int &personId, QString &name, QString &className);

// A new competitor of the class (and of the club, by short name, when one is given) with a run
// in every stage; his id. -1 when no class has that name (the user is told) or nothing could be
// added.
int32_t CreateCompetitorForCard(
    const QString &name, const QString &className, const QString &clubShortName);
