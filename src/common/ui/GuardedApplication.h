#pragma once
// The program's application object. Every event reaches its window through notify, so a
// failure thrown by a button, a grid edit, a timer or a socket of any window stops there: it is
// shown as a failed operation and the program goes on, as a menu command's failure is
// (common/CommandGuard.h). Without it such an exception would leave the event loop and end the
// program.

#include <QtWidgets/QApplication>

class TGuardedApplication : public QApplication
{
    Q_OBJECT
public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
