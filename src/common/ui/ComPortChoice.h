#pragma once
// Shown beside every "COMn" port choice: the device that COMn stands for, and the serial
// devices the machine has to put behind it. A choice is written to [SerialPorts] at once, so
// every window that opens COMn afterwards reaches that device.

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

private:
    void fillDevices();
    void deviceChosen(int index);

    int FPort = 1;
    QLabel *FLabel;
    QComboBox *FDevices;
};
