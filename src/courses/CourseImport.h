#pragma once
// Courses of the current stage brought in from files and handed out: the one-line-per-course
// "TRKN TXT" text (read only) and IOF XML 2.0.3 CourseData (read and written).
//
// Imports add the map points the courses need and create or replace courses by name; what was
// stored before a failure stays. A course always fits its record: positions beyond the finish
// at 71, and controls beyond the 70th, are left out. IOF XML is read by searching its tags, so
// files written without escaping (a bare "&" or "<" in a name) still read; the text is decoded
// as its declaration says and its entities resolved. It is written in UTF-8, escaped, in the
// element order of the 2.0.3 DTD.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>

// What the imports ask of the map window; an empty hook does nothing (the template height
// then counts as 0).
struct TCourseMapHooks
{
    std::function<void()> RefreshCourseList;
    std::function<void()> RedrawMap;
    // Millimetres of the map-template picture shown in the map window.
    std::function<double()> TemplateHeight;
};

// The menu commands: each asks for its file in the data folder. False when the user cancelled
// or nothing could be read or written (the user has been told).
bool ImportCoursesTxt(const TCourseMapHooks &hooks = {});
bool ImportCoursesIofXml(const TCourseMapHooks &hooks = {});
bool ExportCoursesIofXml();

// The same without the dialogs.
// False, silently, when the file cannot be opened.
bool ReadCoursesTxt(const QString &fileName, const TCourseMapHooks &hooks = {});
// False, after the error box, when the file cannot be read or holds no CourseData.
bool ReadCoursesIofXml(const QString &fileName, const TCourseMapHooks &hooks = {});
// The current stage's points and courses as an IOF XML document, UTF-8.
QByteArray CoursesIofXmlDocument();
// False, after an error box, when the file cannot be written; a file written before stays
// whole.
bool WriteCoursesIofXml(const QString &fileName);

// The text of an XML file as its byte-order mark or declaration names it: UTF-8 when it names
// none; bytes that do not decode, or an encoding unknown here, fall back to the 8-bit code page.
QString DecodeXmlBytes(const QByteArray &bytes);
// Element text or attribute value with its entities and character references resolved; an "&"
// that starts none of them stays as it is.
QString XmlUnescape(const QString &text);
