#pragma once
// What the result-list and start-list wizards offer and run: the list types of a stage or of
// the total, the classes a choice of the wizard names, the tree of classes or clubs the pick
// dialog shows, and the list builder each type runs. The wizards' windows only gather the
// choices into ListOptions and call these.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The current stage holds relays or team classes.
bool CurrentStageIsRelay();

// The items of the type choice. Results: "Classes", and for the stage also the split times,
// the IOF, WRE, Czech and Slovak exports and, on a relay stage, the relay results (index 6).
// Start lists: "Classes", "Clubs", and for the stage also the starter's list, the e-card list
// and, on a relay stage, the relay start list (index 4).
QStringList ResultListTypes(bool total, bool relayStage);
QStringList StartListTypes(bool total, bool relayStage);

// The classes of a result wizard choice other than "Selected" (ListOptions.ResultClasses: 0
// all, 2 changed, 3 new closed, 4 all closed, 5 class group numbers) for the stage (total 0) or
// the total (1).
QStringList ResultClassList(int choice, int total);

// Builds result list `type` (an index of ResultListTypes) of the stage or the total on the
// screen for `classes` (class group numbers with byGroup). Type 0 with the range "Prizes" is the
// award window's and is not built here. Type 6 gives team classes the team results and relays
// the relay results.
void BuildResultList(int total, int type, const QStringList &classes, bool byGroup);
// Builds start list `type` (an index of StartListTypes) on the screen: classes or clubs for
// types 0, 1 and 4; the starter's list of ListOptions' start; the e-card list.
void BuildStartList(int total, int type, const QStringList &list);

// The tree of the pick dialog: classes (kind 1) of the current stage under their class group
// numbers, by group, order in the group and name; clubs (kind 2) under their countries, by
// country, short name and name. A node adds Item to the chosen list.
struct TSelectTreeNode
{
    QString Text;
    QString Item;
};
struct TSelectTreeRoot
{
    QString Text;
    QList<TSelectTreeNode> Children;
};
QList<TSelectTreeRoot> SelectReportsTree(int kind);
