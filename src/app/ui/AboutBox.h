#pragma once
// The about box: the product's title and version, its release stage and home page. Without a
// frame it is the splash window of the start.

#include "common/ui/KBXForms.h"

class QLabel;
class QTimer;

class TAboutBox : public TKBXForm
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    // The release stage with the word for version; hidden for a release.
    QLabel *VersionLabel = nullptr;
    QLabel *HomePage = nullptr;
    // Disabled until the splash has done its work; then it closes and releases the box.
    QTimer *Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// "TEST ", "ALPHA " or "BETA " before the word for version; empty for a release.
QString ReleaseStageText(int releaseStage);

// Shows the box without border, without waiting, painted at once. The box deletes itself when
// it closes.
void ShowAsSplash(TAboutBox *box);
// Shows the splash once more and starts its timer.
void ReleaseSplash(TAboutBox *box);
