#pragma once
// The award window: one award sheet per page, the background picture stretched over the page's
// text area and the class, name, place and today's date written where the award template
// says; printed like every viewer window.

#include "common/ui/View_con.h"
#include "reports/AwardSheets.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class TViewRepoAward : public TViewControl
{
    Q_OBJECT
public:
    using TViewControl::TViewControl;

    void Init() override;
    int GetNumPages() override;
    void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1, double y1,
        int outerFirst, int outerLast) override;

    QStringList Lines; // one award line per page
    TAwardTemplate Award;
    QString ImagePath; // empty when the template names no usable picture
    QDate Today; // the date written on the sheets

private:
    // The picture is read once; a file that cannot be shown is reported once.
    QImage picture;
    bool pictureRead = false;
};

class TFRepoAward : public Tfm_view
{
    Q_OBJECT
public:
    explicit TFRepoAward(QWidget *owner);
    TViewRepoAward *Repo() const { return ViewRepo; }

private:
    TViewRepoAward *ViewRepo = nullptr;
};

// The view takes a copy of the lines, lays its pages out again and takes the title.
void SetAwardLines(TViewRepoAward *view, const QStringList &lines, const QString &title);
// The award sheets of the classes (kind 0 the stage, 1 the totals) in a new award window; the
// window, or nullptr when no window could be made.
TFRepoAward *ShowAwardSheets(int kind, const QStringList &classes);
