#pragma once
// A stand-in for the competitors window that holds the competitor grids: its filter, sort
// order, page and combo texts are set by the test, the listed count and the calls are kept.

#include "entries/CompetitorRows.h"

class FakeCompetitorsWindow : public TCompetitorsWindowUi
{
public:
    int filter = FilterAll;
    int sort = 0;
    int page = PageEntries;
    QString classText;
    QString groupText;
    QString clubText;
    int listed = 0;
    int drawSettingsShown = 0;
    int clubComboLoads = 0;

    int FilterKind() const override { return filter; }
    int SortOrder() const override { return sort; }
    QString ClassComboText() const override { return classText; }
    QString GroupComboText() const override { return groupText; }
    QString ClubComboText() const override { return clubText; }
    int PageState() const override { return page; }
    int ListedCount() const override { return listed; }
    void SetListedCount(int count) override { listed = count; }
    void ShowClassDrawSettings() override { ++drawSettingsShown; }
    void LoadClubCombo() override { ++clubComboLoads; }
};
