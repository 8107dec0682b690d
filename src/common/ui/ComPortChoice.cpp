#include "common/ui/ComPortChoice.h"

#include "common/ComPorts.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

// Looks for devices each time the list opens: a station plugged in after the window opened
// appears there.
class TDeviceBox : public QComboBox
{
public:
    TDeviceBox(QWidget *parent, std::function<void()> refill)
        : QComboBox(parent), FRefill(std::move(refill))
    {
    }

    void showPopup() override
    {
        FRefill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> FRefill;
};

} // namespace

TComPortChoice::TComPortChoice(QWidget *parent) : QWidget(parent), FLabel(new QLabel(this))
{
    FDevices = new TDeviceBox(this, [this] { fillDevices(); });
    FDevices->setObjectName(QStringLiteral("cbDevice"));
    FDevices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabel);
    layout->addWidget(FDevices, 1);
    connect(FDevices, &QComboBox::activated, this, &TComPortChoice::deviceChosen);
    SetPort(1);
}

void TComPortChoice::SetPort(int n)
{
    FPort = n < 1 ? 1 : n;
    FLabel->setText(ComPortName(FPort) + QStringLiteral(" ="));
    fillDevices();
}

void TComPortChoice::fillDevices()
{
    const QString current = ComPortDevice(FPort);
    const QSignalBlocker blocker(FDevices);
    FDevices->clear();
    bool listed = false;
    for (const TSerialDevice &device : DetectedSerialDevices()) {
        const QString text = device.Description.isEmpty()
            ? device.Device
            : device.Device + QStringLiteral("  (") + device.Description + QLatin1Char(')');
        FDevices->addItem(text, device.Device);
        listed = listed || device.Device == current;
    }
    // The device written for the port stays visible even while it is unplugged.
    if (!listed) FDevices->insertItem(0, current, current);
    FDevices->setCurrentIndex(FDevices->findData(current));
}

void TComPortChoice::deviceChosen(int index)
{
    const QString device = FDevices->itemData(index).toString();
    if (device.isEmpty() || device == ComPortDevice(FPort)) return;
    WriteComPortDevice(FPort, device);
}
