#pragma once
// Award sheets (diplomas): one sheet per award of the chosen classes, with the class, the
// competitor's name, the place and the date written over a background picture at the
// positions the award template gives.
//
// The template ("awards.QER") is a small tagged text file read by tag search like the report
// templates: a root "trknaword" holding "body", in the body "image" with the picture's file
// name (a bare name in the images folder; anything naming another folder is not opened) and
// "name", "category", "place" and "date" with x, y and height in millimetres.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TAwardPosition
{
    int X = 0;
    int Y = 0;
    int Height = 0;
};

struct TAwardTemplate
{
    QString ImageFile; // as the template names it
    TAwardPosition Name;
    TAwardPosition Category;
    TAwardPosition Place;
    TAwardPosition Date;
};

// The template file: "awards.QER" in the reports folder, else in the program's
// Templates/Reports; empty when neither exists.
QString AwardTemplateFileName();
// The template of that file; without a "trknaword" root holding a body, an empty template.
TAwardTemplate ReadAwardTemplate(const QString &fileName);
// The picture's path in the images folder; empty when the template names none or names one
// outside that folder.
QString AwardImagePath(const TAwardTemplate &award);

// The award lines of the classes (none: every class), one per award: class, ";", name, ";",
// place. kind 0 the current stage's results, 1 the totals. Ties share a place; runs not
// competing and statuses get no award.
QStringList BuildAwardList(int kind, const QStringList &classes);
// An award line split at ";", double quotes grouping.
QStringList AwardLineFields(const QString &line);
