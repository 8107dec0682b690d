#pragma once
// Club flags for the web pages: the flag picture of each club's country, a BMP in the
// program's Flags folder or in the images folder, converted into a JPEG picture named by the
// country code. Shared by the result pages and the analysis web export.

#include <QtCore/QHash>
#include <QtCore/QString>

// False when the source cannot be read (nothing is written); throws EInOutError when the
// target cannot be written whole, which leaves an earlier target as it was.
bool ConvertBmpToJpeg(const QString &source, const QString &target);
// The flag pictures an export wrote into its folder, by country.
class TFlagPictures
{
public:
    // The file a page links for a club of that country ("CZE.jpg"); empty when no picture of
    // the country was written, so that no page points at a picture that is not there.
    QString FileName(const QString &country) const;
    void Add(const QString &country, const QString &fileName);
    // Every picture written, by the code in upper case.
    const QHash<QString, QString> &Files() const { return FFiles; }

private:
    QHash<QString, QString> FFiles; // by the code in upper case
};

// Every country of the event's clubs whose flag picture exists gets its "<code>.jpg" in
// `folder`, once per country. A country code that is not letters and digits names no file.
// Answers the pictures written. Throws EInOutError as ConvertBmpToJpeg.
TFlagPictures ExportClubFlagsJpeg(const QString &folder);
// The code as the name of its flag file, empty when the code cannot name one.
QString FlagFileStem(const QString &country);
