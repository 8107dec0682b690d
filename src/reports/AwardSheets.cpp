/*
 * Prepares award sheets from two sides: the template with its picture and text positions, and the
 * list of who gets an award. The template is looked up in two folders and read into a structure
 * whose missing parts keep their defaults. The list is built from sorted run lines, cut per class,
 * ranked and written as "class;name;place", a form that the field splitter here can take apart
 * again. Building the list reads through the shared buffers ClassBuf, RunBuf and PersonBuf, so
 * their contents hold only until the next read.
 */
#include "reports/AwardSheets.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "reports/ListBuilder.h"
#include "reports/PlaceCalc.h"

#include <QtCore/QFile>

namespace {

const QString TemplateName = QStringLiteral("awards.QER");
// A picture name longer than this is not one the template may give.
constexpr int MaxImageName = 255;

// Letter case in the name does not matter. An empty result means there is no folder or no such
// file.
QString existingFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty()) return QString();
    const QString path = ResolveNoCase(folder + QLatin1Char('/') + name);
    return QFile::exists(path) ? path : QString();
}

TAwardPosition readPosition(const QString &body, const QString &tag)
{
    QString content;
    if (GetXmlElement(body, tag, content) == 0) return {};
    return {GetXmlAttrInt(content, QStringLiteral("x")),
        GetXmlAttrInt(content, QStringLiteral("y")),
        GetXmlAttrInt(content, QStringLiteral("height"))};
}

} // namespace

// A template in the reports folder wins over the one delivered with the program. The result is
// empty when neither exists, which ReadAwardTemplate accepts.
QString AwardTemplateFileName()
{
    const QString own = existingFile(GetReportsFolder(), TemplateName);
    if (!own.isEmpty()) return own;
    return existingFile(
        ResolveNoCase(ProgramFolder + QStringLiteral("/Templates/Reports"), true), TemplateName);
}

TAwardTemplate ReadAwardTemplate(const QString &fileName)
{
    TAwardTemplate award;
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return award;
    QString xml = FromAnsi(file.readAll());
    // Line ends are removed so that an element written over several lines is searched as one text.
    xml.remove(QLatin1Char('\r'));
    xml.remove(QLatin1Char('\n'));
    QString root;
    QString body;
    // The body is looked for only inside the root element; without either of them the default
    // template is returned.
    if (GetXmlElement(xml, QStringLiteral("trknaword"), root) == 0
        || GetXmlElement(root, QStringLiteral("body"), body) == 0)
        return award;
    QString image;
    if (GetXmlElement(body, QStringLiteral("image"), image) != 0)
        award.ImageFile = GetXmlAttr(image, QStringLiteral("file")).left(MaxImageName);
    award.Name = readPosition(body, QStringLiteral("name"));
    award.Category = readPosition(body, QStringLiteral("category"));
    award.Place = readPosition(body, QStringLiteral("place"));
    award.Date = readPosition(body, QStringLiteral("date"));
    return award;
}

// An empty path means that no usable picture is named. Whether the file exists is not tested here.
QString AwardImagePath(const TAwardTemplate &award)
{
    const QString name = award.ImageFile.trimmed();
    // The template is a file anyone may hand over: its picture stays in the images folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return ResolveNoCase(GetImagesFolder() + QLatin1Char('/') + name);
}

// Quotes shield semicolons and are themselves dropped: a;"b;c";d gives a, b;c and d. An empty line
// gives one empty field, and an unclosed quote takes the rest of the line into the last field.
QStringList AwardLineFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    fields.append(field);
    return fields;
}

QStringList BuildAwardList(int kind, const QStringList &classes)
{
    const bool total = kind == 1;
    const int stage = CurrentStage;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * RecordCount(rkPerson));
    int counter = 0;
    QStringList sorted;
    CollectRunLines(total ? 3 : 2, total ? 2 : 1, 1, 0, sorted, stage, counter, nullptr);
    const QStringList names = classes.isEmpty() ? GetClassOrClubList(1, 1, 0) : classes;

    QStringList awards;
    for (const QString &className : names) {
        const QStringList lines = ExtractClassLines(sorted, className.trimmed(), 10);
        // Classes without lines or without a record are skipped with continue, so GaugeStop after
        // the loop is still reached.
        if (lines.isEmpty()) continue;
        const int32_t classId = FindClassId(className.trimmed());
        if (classId <= 0 || !ReadRecordById(rkClass, classId)) continue;
        const TClassRecord cls = ClassBuf;
        // With 3 prizes and 2 lines only 2 lines are taken, which keeps the index below within the
        // list.
        const int n = std::min(int(cls.PrizeCount), int(lines.size()));
        // A new ranker for each class starts the places afresh; it has to see the lines in their
        // sorted order.
        TPlaceRanker ranker;
        for (int i = 1; i <= n; ++i) {
            // Counted from 0, columns 20 to 24 hold the competitor's id, and columns 10 to 19 the
            // text that the ranker gets.
            const int competitorId = lines.at(i - 1).mid(20, 5).trimmed().toInt();
            if (!ReadDataBackCasEtaZav(stage, competitorId) || RunBuf.StageNo != stage) continue;
            const TRunRecord run = RunBuf;
            // Not competing: no award and no place.
            const int32_t place
                = ranker.Next(lines.at(i - 1).mid(10, 10), RunTakesPlace(run, total));
            if (place == NoPlace) continue;
            ReadRecordById(rkPerson, competitorId);
            const QString name = PersonBuf.Name.trimmed();
            const QString classPart = cls.Name.trimmed().left(10) + QLatin1Char(';');
            // The class part takes at most 11 characters, so 51 leave at least 40 for the name.
            // The place is added after the cut and is never shortened.
            awards.append((classPart + name).left(51) + QLatin1Char(';') + QString::number(place));
        }
    }
    GaugeStop();
    return awards;
}
