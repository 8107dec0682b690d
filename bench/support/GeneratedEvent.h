#pragma once
// Builds the record files of a generated event in one go, as unpacking an event file leaves
// them, so a benchmark starts from a large event without appending record by record.

#include "data/Def_Zav.h"
#include "data/EventFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

// Records of one kind written in one go, then opened in own-file mode with their key index.
template<class Fill> void writeKind(TRecordKind kind, int count, Fill fill)
{
    const QString name = WorkingFileName(CurrentEventName, kind);
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(name));
    QByteArray one;
    for (int32_t id = 1; id <= count; ++id) {
        fill(id, one);
        f.write(one);
    }
    f.close();
    KindUsesTable[kind] = false;
    if (!OpenRecordFile(kind, name, false)) qFatal("cannot open %s", qPrintable(name));
    RebuildIndex(kind, 1);
}
