#pragma once
// A stand-in for the pick of classes or clubs a report is made for: answers with `picked` and
// records the kind it was asked for. Installed for the lifetime of the object.

#include "common/Pickers.h"

#include <QtCore/QStringList>

class ScriptedReportPick : public TSelectReportsUi
{
public:
    ScriptedReportPick() { SetSelectReportsUi(this); }
    ~ScriptedReportPick() override { SetSelectReportsUi(nullptr); }
    ScriptedReportPick(const ScriptedReportPick &) = delete;
    ScriptedReportPick &operator=(const ScriptedReportPick &) = delete;

    QStringList picked;
    int kind = 0;
    int asked = 0;
    bool SelectReports(QStringList &list, int k, const QString &) override
    {
        ++asked;
        kind = k;
        list = picked;
        return true;
    }
};
