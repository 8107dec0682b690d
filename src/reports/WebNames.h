#pragma once
// What the web animation files share: the encoding of times and coordinates, the web name of a
// class (also the name of its data file) and the look-up of a competitor's photo.

#include <QtCore/QSet>
#include <QtCore/QString>

// ((key mod 111) xor the whole part of x, as a signed 16-bit number) x 4, plus the first two
// decimals of x rounded, with the sign of x. A reader gets x back from the result r as
// m = round(r / 4), x = (m xor (key mod 111), as a signed 16-bit number) + (r - 4m): the
// decimals lie within one of 4m, so this holds below 0 too, where the integer part of r alone
// would not (key 7, -0.30 is written 27.70).
double EncodeWebTime(int key, double x);

// The keys of the encoded fields of the animation files. share/KinovexPlayer.js decodes with a
// copy of this block between the same marks, and a test compares the two.
// BEGIN web keys
// "v" lines: a point's X and Y; "m" lines: a tile's left, right, top and bottom edge.
inline constexpr int WebKeyPointX = 3;
inline constexpr int WebKeyPointY = 5;
inline constexpr int WebKeyTileLeft = 7;
inline constexpr int WebKeyTileRight = 9;
inline constexpr int WebKeyTileTop = 11;
inline constexpr int WebKeyTileBottom = 13;
// The class files' punch times: the n-th punch (n from 1) and then the finish take key
// FirstPunchKey + n.
inline constexpr int FirstPunchKey = 20;
// END web keys
// Blanks and "-" become ".", the characters , _ " / + ' go and accented letters lose their
// accents: a name without path separators for files and pages.
QString CleanWebFileName(const QString &text);
// The photo of the competitor of that name in the images folder: the name + ".bmp", else the
// file that "_list.txt" there names for it (whether it exists or not); empty when none. Files
// are found without regard to letter case.
QString FindCompetitorPicture(const QString &name);
// The existing file of that bare name in the images folder (GetImagesFolder), found without
// regard to letter case; empty when there is none, or when the name is empty or holds a "/"
// and so could leave the folder.
QString FindImagesFile(const QString &fileName);
// The web viewer's guide page of the program's language: "KinovexGuideCZ.htm" in Czech, else
// "KinovexGuide.htm".
QString KinovexGuideFile();

// Text for a page in windows-1250: & < > " become entities, and a character that code page
// cannot hold a numeric reference, so no name from the event can change the page's markup.
QString htmlEscape(const QString &text);
// A link target percent-encoded (UTF-8; letters, digits and "-._~" kept), so a name cannot end
// the attribute or point elsewhere.
QString UrlEncode(const QString &text);

// Writes a data file of the web animation player, the lines in windows-1250 ended by CR LF, and
// beside it "<file>.js": a script handing the same text to the player
// (KinovexPlayer.file(name, text)), which a page opened from a folder reads where the browser
// lets it read no file. Throws EInOutError naming the file that failed.
void WriteWebDataFile(const QString &fileName, const QStringList &lines);
// That script for the file of that bare name and content: ASCII only, every other character,
// quote, backslash and control character as an escape, so no text of the event ends the string.
QByteArray WebDataScript(const QString &name, const QByteArray &bytes);

// The names given to the files of one folder. A name already given, letter case ignored (a
// web server or another system may not tell them apart), comes back with "_2", "_3", ...
class TTakenNames
{
public:
    QString Take(const QString &base);

private:
    QSet<QString> used;
};
