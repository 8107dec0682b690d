#pragma once
// A serial receipt printer on a pseudo-terminal: what the program sends to pty.A() arrives in
// `received`.

#include "platform/ComPort.h"
#include "support/PtyPair.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

struct SerialPrinter
{
    PtyPair pty;
    TComPort reader;
    QByteArray received;

    bool plugIn()
    {
        if (!pty.start()) return false;
        reader.SetDeviceName(pty.B());
        if (!reader.Open()) return false;
        QObject::connect(&reader, &TComPort::DataReceived, &reader,
            [this](const QByteArray &bytes) { received += bytes; });
        return true;
    }
};
