#pragma once
// The main window of the program.

#include <QtWidgets/QMainWindow>

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    void ShowCaption();
};
