#pragma once
// The class export: one text line per class with its course figures in the current stage, its
// start times and the codes of its course, for programs that need the class set-up. The file is
// written in the 8-bit code page with CR LF line ends.

#include <QtCore/QString>

class TKategorie;

// The line of a class (without its line end).
QString ClassExportLine(const TKategorie &cls);
// Writes every class in key order to the file, which is replaced whole or not at all. False,
// with the user told, when it cannot be written.
bool WriteClassesExport(const QString &fileName);
// The menu command: asks for the file in the data folder and writes it.
void ExportClassesToText();
