#pragma once
// The test events of the self-tests, made afresh for every run rather than shipped: the test
// case folder holds only what the run is compared with.
//
// "TeamGerman": one stage of 16.2.2011, zero time 10:00, a relay class "H21" of three legs run
// on one course (31, 32, 33), six teams of German clubs, every card read and logged by reader 1
// on port 1, tickets printed after each read-out. Team 6's second runner missed control 32.

#include <QtCore/QString>

// Fills the open new event of the test `name`; false for a test that has no event or when a
// record could not be written.
bool FillSelfTestEvent(const QString &name);
// Appends the card log of the test event open under `name`; false when it could not be written.
bool WriteSelfTestCardLog(const QString &name);
