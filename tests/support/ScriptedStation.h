#pragma once
// A readout station played on the far end of a pty pair: it announces a card, answers the
// reader's block commands (legacy or extended) from card images at once, byte for byte as a
// station frames them, and can be told to spoil a block or to have the card taken out and put
// back during a read.

#include "finish/SIDefs.h"
#include "finish/SISimulator.h"
#include "platform/ComPort.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <functional>

// Card blocks by block number, 128 bytes each.
using TStationBlocks = QMap<int, QByteArray>;

// Milliseconds of the steady clock, comparable between objects.
inline qint64 steadyMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// A readout station played by the test on the far end of a pty pair: it announces a card and
// answers the reader's block commands from card images, byte for byte as a station frames them.
class ScriptedStation : public QObject
{
public:
    TComPort port;
    TStationBlocks blocks;
    int family = 0;
    bool extended = false;
    int cardNo = 0; // of an extended card-inserted frame
    int corruptBlock = -1; // its checksum or CRC is sent wrong
    QList<int> requested; // blocks asked for
    int acks = 0;
    QByteArray unexpected;
    std::function<void()> onCommand;
    // The request (counted from 1) at which the card is taken out instead of read, and when it
    // is put back (ms after; -1 never, 0 at once).
    int pullAtRequest = 0;
    int putBackMs = -1;
    qint64 pulledAt = 0; // steady clock, ms

    ScriptedStation()
    {
        connect(&port, &TComPort::DataReceived, this, [this](const QByteArray &bytes) {
            input += bytes;
            parse();
        });
    }
    bool open(const QString &device)
    {
        port.SetDeviceName(device);
        return port.SetBaudRate(38400) && port.Open();
    }
    void insertCard()
    {
        if (!extended) {
            port.Write(family == 5 ? QByteArray::fromHex("02464903")
                                   : QByteArray::fromHex("02661001000001F403"));
            return;
        }
        // A card 5 is announced by its series and its number within the series.
        const int number = family == 5 ? (cardNo / 100000) << 16 | (cardNo % 100000) : cardNo;
        port.Write(extendedFrame(family == 5 ? 0xE5 : family == 6 ? 0xE6 : 0xE8, number));
    }
    void removeCard()
    {
        port.Write(extended ? extendedFrame(0xE7, cardNo) : QByteArray::fromHex("02464F03"));
    }
    static QByteArray extendedFrame(int command, int number)
    {
        QByteArray body(1, char(command));
        body += char(6);
        body += QByteArray::fromHex("0001");
        body += char(0);
        body += char(number >> 16);
        body += char(number >> 8);
        body += char(number);
        return char(2) + body + WordToBytesBE(SICrc(body, 1, 8)) + char(3);
    }

private:
    QByteArray input;

    void parse()
    {
        for (;;) {
            if (input.startsWith(char(0x06))) {
                ++acks;
                input.remove(0, 1);
            } else if (input.startsWith(QByteArray::fromHex("FF02023103"))) {
                input.remove(0, 5);
                answer(0);
            } else if (input.startsWith(QByteArray::fromHex("FF02026110")) && input.size() >= 7
                && input.at(6) == 3) {
                const int block = input.at(5);
                input.remove(0, 7);
                answer(block);
            } else if (input.startsWith(QByteArray::fromHex("02B100")) && input.size() >= 6) {
                const bool ok = SICrc(input, 2, 2) == GetWordBE(input, 4) && input.at(5) == 3;
                input.remove(0, 6);
                if (ok) answer(0);
            } else if ((input.startsWith(QByteArray::fromHex("02E101"))
                           || input.startsWith(QByteArray::fromHex("02EF01")))
                && input.size() >= 7) {
                const bool ok = SICrc(input, 2, 3) == GetWordBE(input, 5) && input.at(6) == 3
                    && uint8_t(input.at(1)) == (family == 6 ? 0xE1 : 0xEF);
                const int block = input.at(3);
                input.remove(0, 7);
                if (ok) answer(block);
            } else if (input.size() >= 7) {
                unexpected += input.at(0);
                input.remove(0, 1);
            } else {
                return;
            }
        }
    }

    void answer(int block)
    {
        requested.append(block);
        if (onCommand) onCommand();
        if (requested.size() == pullAtRequest) {
            removeCard();
            pulledAt = steadyMs();
            if (putBackMs == 0) insertCard();
            if (putBackMs > 0) QTimer::singleShot(putBackMs, this, [this] { insertCard(); });
            return;
        }
        const QByteArray image = blocks.value(block, QByteArray(128, '\0'));
        QByteArray frame;
        if (extended) {
            QByteArray body;
            body += char(family == 5 ? 0xB1 : family == 6 ? 0xE1 : 0xEF);
            body += char(family == 5 ? 0x82 : 0x83);
            body += QByteArray::fromHex("0001");
            if (family != 5) body += char(block);
            body += image;
            uint16_t crc = SICrc(body, 1, int(body.size()));
            if (block == corruptBlock) crc ^= 1;
            frame = char(2) + body + WordToBytesBE(crc) + char(3);
        } else {
            QByteArray data(1, char(1));
            if (family == 6) data += char(block);
            data += image;
            int sum = 0;
            for (char c : data)
                sum += uint8_t(c);
            if (block == corruptBlock) sum ^= 1;
            data += char(sum);
            frame = QByteArray::fromHex(family == 5 ? "0231" : "0261") + StuffDLE(data) + char(3);
        }
        port.Write(frame);
    }
};
