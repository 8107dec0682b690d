#pragma once
// The 8-bit code page of the program's text files and records (Windows-1250).
// Every conversion between 8-bit text and QString goes through these two functions.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One byte per character; a character the code page lacks becomes its letter without the mark
// (Å to A, Ø to O), else '?', never a control byte.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
QString FromAnsi(const char *data, qsizetype size);
// The text as it reads back from a code-page file: ToAnsi then FromAnsi, so "Å" comes back "A".
QString AnsiRoundTrip(const QString &text);
// The lines as the program's text files hold them: each in the code page and ended with CR LF.
QByteArray AnsiLines(const QStringList &lines);
