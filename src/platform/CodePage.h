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

// How a text file from elsewhere is to be read. Text the code page wrote is practically never
// valid UTF-8 once it holds a letter beyond ASCII, so a file that is valid UTF-8 and holds a
// multi-byte sequence (or starts with the UTF-8 byte-order mark) is UTF-8 text, whatever the
// reader was told; one that holds both UTF-8 lines and lines that are not UTF-8 is mixed and
// cannot be read either way without spoiling one of them.
struct TextEncoding
{
    enum Kind { CodePage, Utf8, Mixed, Utf16 };
    Kind kind = CodePage;
    qsizetype bomSize = 0; // Utf8: bytes of a byte-order mark at the start, to be skipped
    qsizetype utf8Line = 0; // Mixed: the first line (from 1) holding UTF-8 multi-byte text
    qsizetype codePageLine = 0; // Mixed: the first line (from 1) that is not UTF-8
};
TextEncoding DetectTextEncoding(QByteArrayView bytes);
// Why a Mixed or Utf16 file cannot be read, naming its lines; empty for the other kinds.
QString TextEncodingRefusal(const TextEncoding &encoding);
// The text of a file from elsewhere, in the encoding DetectTextEncoding finds; false, with the
// reason in `refusal`, for a file it cannot be read in.
bool DecodeTextFile(QByteArrayView bytes, QString &text, QString &refusal);
// The lines of a text: a line ends at CR LF, at LF or at a CR alone, as files saved on
// different systems end theirs; what follows the last line end is a line only if it holds text.
QStringList SplitTextLines(const QString &text);
// Why a text line (numbered from 1) cannot be taken: a NUL byte in it, which no text of a file
// holds and which would cut a field short; empty for a line without one.
QString NulByteRefusal(const QString &line, qsizetype lineNumber);
