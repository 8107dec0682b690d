#include "data/ControlLabel.h"
#include "data/EventSettings.h"

QString ControlNumberLabel(int q)
{
    if (q < 1) return QString();
    // Letters run out after Z; later controls keep their number.
    if (EventSettingsBuf.ControlLetters == 0 && q <= 26) return QChar(char16_t(u'A' + q - 1));
    return QString::number(q);
}
