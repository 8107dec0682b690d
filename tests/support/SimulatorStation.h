#pragma once
// The simulator core of a readout station on the far end of a pty pair, stepped every 500 ms as
// its window does.

#include "finish/SISimulator.h"
#include "platform/ComPort.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class SimulatorStation : public QObject
{
public:
    TComPort port;
    TSISimulator simulator;
    QByteArray pending;
    QByteArray received;
    bool corrupt = false;
    QTimer timer;

    SimulatorStation()
    {
        connect(&port, &TComPort::DataReceived, this, [this](const QByteArray &bytes) {
            pending += bytes;
            received += bytes;
        });
        timer.setInterval(500);
        connect(&timer, &QTimer::timeout, this, [this] {
            TSimulatorAnswer answer = simulator.SimulatorStep(pending);
            if (answer.Bytes.isEmpty()) return;
            // The checksum is the byte before ETX (stuffing keeps it below or above 20).
            if (corrupt && answer.Bytes.size() > 4)
                answer.Bytes[answer.Bytes.size() - 2]
                    = char(answer.Bytes.at(answer.Bytes.size() - 2) ^ 1);
            port.Write(answer.Bytes);
        });
    }
    bool open(const QString &device, bool stepping = true)
    {
        port.SetDeviceName(device);
        if (!port.SetBaudRate(38400) || !port.Open()) return false;
        if (stepping) timer.start();
        return true;
    }
    // The reader's acknowledgements: the 06 bytes outside its block commands.
    int acks() const
    {
        QByteArray bytes = received;
        for (int block = 0; block < 8; ++block)
            bytes.replace(QByteArray::fromHex("FF02026110") + char(block) + char(3), QByteArray());
        return int(bytes.count('\x06'));
    }
};

