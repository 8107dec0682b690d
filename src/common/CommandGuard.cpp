#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"

#include <exception>

namespace {

void showFailure(const QString &operation, const QString &reason)
{
    QString text = LangText("Operace selhala", "The operation failed") + QStringLiteral(": ")
        + operation;
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    MyMessageDlg(QString(), text, mtError, mbOK, 0);
}

} // namespace

bool RunGuarded(const QString &operation, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        showFailure(operation, QString::fromUtf8(e.what()));
    } catch (...) {
        showFailure(operation, QString());
    }
    return false;
}
