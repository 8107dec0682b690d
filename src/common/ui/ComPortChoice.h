#pragma once
// Shown beside every "COMn" port choice: the device that COMn stands for, and the serial
// devices the machine has to put behind it; any other device (a pseudo-terminal, a path under
// /dev/serial) can be typed. A choice is written to [SerialPorts], so every window that opens
// COMn afterwards reaches that device: at once, or in a dialog with OK only by Apply().

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;

class TComPortChoice : public QWidget
{
    Q_OBJECT

public:
    explicit TComPortChoice(QWidget *parent = nullptr);

    // The port whose device is shown and chosen; below 1 counts as 1.
    void SetPort(int n);
    int Port() const { return FPort; }
    QComboBox *DeviceBox() const { return FDevices; }
    // Keeps the choices until Apply() instead of writing them at once.
    void SetDeferred(bool deferred) { FDeferred = deferred; }
    // Writes the devices chosen since the last Apply().
    void Apply();
    // The devices chosen since the last Apply(), by port number.
    const QHash<int, QString> &Chosen() const { return FPending; }

private:
    QString device(int port) const;
    void fillDevices();
    void deviceChosen(int index);
    void deviceTyped();
    void choose(const QString &device);

    int FPort = 1;
    bool FDeferred = false;
    QHash<int, QString> FPending;
    QLabel *FLabel;
    QComboBox *FDevices;
};
