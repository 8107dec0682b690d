/*
 * Collects the countries of the live clubs, looks for a bitmap for each distinct code and converts
 * those found into JPEG files in the export folder. TFlagPictures records what was really written,
 * and FlagFileStem gives both sides the same idea of which code can name a file.
 */
#include "reports/ClubFlags.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "platform/FileCase.h"
#include "platform/InOutError.h"
#include "platform/WholeFile.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QImage>

bool ConvertBmpToJpeg(const QString &source, const QString &target)
{
    TBusyCursor busy;
    QImage picture;
    // Tried as BMP first, then with the format detected from the contents, so a picture of another
    // type under a .bmp name still loads.
    if (!picture.load(source, "BMP") && !picture.load(source)) return false;
    // JPEG holds no transparency or palette: every pixel copied into a plain colour picture.
    const QImage copy = picture.convertToFormat(QImage::Format_RGB32);
    WholeFile file(target);
    if (!file.open()) throw EInOutError(target, file.errorString());
    if (!copy.save(&file, "JPG")) {
        // Discarding drops the partial output, so the target is replaced only by a complete
        // picture.
        file.discard();
        throw EInOutError(target, file.errorString());
    }
    file.finishOrThrow();
    return true;
}

QString FlagFileStem(const QString &country)
{
    const QString code = country.trimmed();
    if (code.isEmpty()) return QString();
    for (const QChar c : code) {
        // Only ASCII letters and digits pass: "CZE" is kept, "C/Z" gives an empty stem.
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber()) return QString();
    }
    return code;
}

QString TFlagPictures::FileName(const QString &country) const
{
    // Add never stores an empty stem, so an unusable code finds nothing and gives an empty name.
    return FFiles.value(FlagFileStem(country).toUpper());
}

void TFlagPictures::Add(const QString &country, const QString &fileName)
{
    const QString stem = FlagFileStem(country);
    if (!stem.isEmpty()) FFiles.insert(stem.toUpper(), fileName);
}

TFlagPictures ExportClubFlagsJpeg(const QString &folder)
{
    TFlagPictures written;
    QSet<QString> done;
    // Every live club, whatever its id: ids of deleted clubs leave gaps.
    QStringList countries;
    for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub); id = NextRecord(rkClub)) {
        ReadCurrentRecord(rkClub);
        if (!IsRecordDeleted(rkClub)) countries.append(ClubBuf.Country);
    }
    for (const QString &country : std::as_const(countries)) {
        const QString stem = FlagFileStem(country);
        if (stem.isEmpty() || done.contains(stem.toUpper())) continue;
        // Marked before the search, so a code without a picture is also looked up only once.
        done.insert(stem.toUpper());
        const QString bmp = stem + QStringLiteral(".bmp");
        QString source = ResolveNoCase(GetFlagsFolder() + QLatin1Char('/') + bmp);
        if (!QFileInfo::exists(source))
            source = ResolveNoCase(GetImagesFolder() + QLatin1Char('/') + bmp);
        if (!QFileInfo::exists(source)) continue;
        // Clubs that spell the code in other letter case link the one file written.
        const QString file = stem + QStringLiteral(".jpg");
        if (ConvertBmpToJpeg(source, folder + QLatin1Char('/') + file)) written.Add(stem, file);
    }
    return written;
}
