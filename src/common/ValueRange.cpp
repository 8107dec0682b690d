#include "common/ValueRange.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "platform/Real48.h"

bool fitsReal48(double value)
{
    return doubleToReal48(value).has_value();
}

void ShowValueOutOfRange(const QString &where)
{
    MyMessageDlg(QString(),
        LangText("Hodnota mimo rozsah", "Value out of range") + QStringLiteral(": ") + where,
        mtError, mbOK, 0);
}
