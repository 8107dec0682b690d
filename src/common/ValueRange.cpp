/*
 * Shows one error box naming the place that holds an out-of-range value.
 */
#include "common/ValueRange.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"

void ShowValueOutOfRange(const QString &where)
{
    MyMessageDlg(QString(),
        LangText("Hodnota mimo rozsah", "Value out of range") + QStringLiteral(": ") + where,
        mtError, mbOK, 0);
}
