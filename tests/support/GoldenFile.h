#pragma once
// Comparing a written file with its golden twin in the fixtures.

#include "support/TestFiles.h"

#include <QtTest/QTest>
#include <algorithm>

// The file equals the golden file `golden` of the folder line by line, the first differing line
// shown; with TRELKIN_UPDATE_GOLDEN set the golden file is written anew from it first.
inline void CompareGoldenFile(const QString &file, const QString &folder, const QString &golden)
{
    const QByteArray actual = ReadFileBytes(file);
    QVERIFY2(!actual.isEmpty(), qPrintable(file));
    if (qEnvironmentVariableIsSet("TRELKIN_UPDATE_GOLDEN")) WriteFileBytes(folder + golden, actual);
    const QList<QByteArray> want = ReadFileBytes(folder + golden).split('\n');
    const QList<QByteArray> got = actual.split('\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        QVERIFY2(want[i] == got[i],
            qPrintable(QStringLiteral("%1 line %2:\n%3\n%4")
                           .arg(golden)
                           .arg(i + 1)
                           .arg(QString::fromLatin1(got[i]), QString::fromLatin1(want[i]))));
    QCOMPARE(got.size(), want.size());
}
