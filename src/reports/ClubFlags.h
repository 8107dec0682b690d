#pragma once
// Club flags for the web pages: the flag picture of each club's country, a BMP in the
// program's Flags folder or in the images folder, converted into a JPEG picture named by the
// country code. Shared by the result pages and the analysis web export.

#include <QtCore/QString>

// False when the source cannot be read (nothing is written); throws EInOutError when the
// target cannot be written whole, which leaves an earlier target as it was.
bool ConvertBmpToJpeg(const QString &source, const QString &target);
// Every country of the event's clubs whose flag picture exists gets its "<code>.jpg" in
// `folder`, once per country. A country code that is not letters and digits names no file.
// Throws EInOutError as ConvertBmpToJpeg.
void ExportClubFlagsJpeg(const QString &folder);
// The code as the name of its flag file, empty when the code cannot name one.
QString FlagFileStem(const QString &country);
