/*
 * Lets the user tie a numbered COM port to a serial device, picked from the detected ones or typed
 * in. SetPort selects the port and refills the list; picking and typing both end in choose. That
 * writes the device at once or, when deferred, holds it in FPending until Apply. Reads go through
 * device, so a pending choice shows as if already written.
 */
#include "common/ui/ComPortChoice.h"

#include "common/ComPorts.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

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
    FDevices->setEditable(true);
    // Typed text must not become a list item, since it would carry no device as its data.
    FDevices->setInsertPolicy(QComboBox::NoInsert);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FLabel);
    layout->addWidget(FDevices, 1);
    connect(FDevices, &QComboBox::activated, this, &TComPortChoice::deviceChosen);
    connect(FDevices->lineEdit(), &QLineEdit::editingFinished, this, &TComPortChoice::deviceTyped);
    SetPort(1);
}

void TComPortChoice::SetPort(int n)
{
    FPort = n < 1 ? 1 : n;
    FLabel->setText(ComPortName(FPort) + QStringLiteral(" ="));
    fillDevices();
}

QString TComPortChoice::device(int port) const
{
    // A pending choice hides the written device until Apply runs.
    return FPending.value(port, ComPortDevice(port));
}

void TComPortChoice::fillDevices()
{
    const QString current = device(FPort);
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
    choose(FDevices->itemData(index).toString());
}

void TComPortChoice::deviceTyped()
{
    const QString text = FDevices->currentText().trimmed();
    // The index can still point at the old item after the text was edited, so the text is compared
    // as well. An untouched "/dev/ttyUSB0  (Adapter)" yields "/dev/ttyUSB0", not the whole
    // caption.
    const int index = FDevices->currentIndex();
    // A listed device shows with its description; the device is its data.
    if (index >= 0 && text == FDevices->itemText(index).trimmed())
        choose(FDevices->itemData(index).toString());
    else
        choose(text);
}

void TComPortChoice::choose(const QString &chosen)
{
    // Editing also finishes when the field merely loses focus, so an unchanged device must not
    // cause a write.
    if (chosen.isEmpty() || chosen == device(FPort)) return;
    if (FDeferred) {
        FPending.insert(FPort, chosen);
        return;
    }
    WriteComPortDevice(FPort, chosen);
}

void TComPortChoice::Apply()
{
    for (auto it = FPending.cbegin(); it != FPending.cend(); ++it) {
        // Choosing another device and then the first one again leaves a pending entry equal to the
        // written device, which needs no write.
        if (it.value() != ComPortDevice(it.key())) WriteComPortDevice(it.key(), it.value());
    }
    FPending.clear();
}
