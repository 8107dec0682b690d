/*
 * Turns Windows filter texts into requests for the installed dialog object and checks the answer
 * before the caller may use it. ExecuteFileDialog is the core: it builds the request, runs the
 * dialog, completes the extension, asks about an existing file when saving and restores the
 * current folder. The file choosers end in it and use one string for both filter and name, so the
 * filter must be set anew before each call. ChooseFolder goes to the installed object directly.
 */
#include "common/FileDialog.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"

#include <QtCore/QDir>

namespace {

// The object must stay alive while installed, as the dialogs call it through this bare pointer.
TFileDialogUi *installedUi = nullptr;

// Characters that end an extension inside a filter text.
bool endsExtension(QChar c)
{
    return c == QLatin1Char('|') || c == QLatin1Char(';') || c == QLatin1Char(',')
        || c == QLatin1Char(')') || c.isSpace();
}

QStringList patternVariants(const QString &pattern)
{
    // "*.*" matches every file on Windows; Qt's "*.*" would miss names without a dot.
    if (pattern == QLatin1String("*.*")) return {QStringLiteral("*")};
    // The pattern's own spelling comes first: "*.Txt" gives three variants, "*.txt" only two, as
    // its lower case is already listed.
    QStringList variants {pattern};
    for (const QString &v : {pattern.toLower(), pattern.toUpper()}) {
        if (!variants.contains(v)) variants.append(v);
    }
    return variants;
}

// "Reports (*.qer)" and "Reports " both describe as "Reports"; the patterns are added anew.
QString bareDescription(const QString &description)
{
    QString text = description.trimmed();
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0) text = text.left(open).trimmed();
    }
    return text;
}

QString nameFilter(const QString &description, const QString &patternText)
{
    QStringList patterns;
    // Duplicates are dropped across the parts too, so "*.txt;*.TXT" still yields two patterns.
    for (const QString &part : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        for (const QString &v : patternVariants(part.trimmed())) {
            if (!v.isEmpty() && !patterns.contains(v)) patterns.append(v);
        }
    }
    // The empty text tells NameFiltersOfFilter to leave this entry out.
    if (patterns.isEmpty()) return QString();
    const QString bare = bareDescription(description);
    const QString list = patterns.join(QLatin1Char(' '));
    return bare.isEmpty() ? list : bare + QStringLiteral(" (") + list + QLatin1Char(')');
}

} // namespace

void SetFileDialogUi(TFileDialogUi *ui)
{
    installedUi = ui;
}

QString DefaultExtOfFilter(const QString &filter)
{
    const qsizetype star = filter.indexOf(QLatin1String("*."));
    // A "*.*" anywhere rules out a default extension, even when "*.txt" stands first.
    if (star < 0 || filter.contains(QLatin1String("*.*"))) return QString();
    QString ext;
    // "*.html" gives "htm", and "*.c;*.h" gives "c".
    for (qsizetype i = star + 2; i < filter.size() && ext.size() < 3; ++i) {
        if (endsExtension(filter.at(i))) break;
        ext += filter.at(i);
    }
    return ext;
}

QString AddDefaultExt(const QString &fileName, const QString &ext)
{
    if (ext.isEmpty() || fileName.contains(QLatin1Char('.'))) return fileName;
    return fileName + QLatin1Char('.') + ext;
}

QStringList NameFiltersOfFilter(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() == 1) {
        const QString single = nameFilter(QString(), parts.first());
        if (!single.isEmpty()) filters.append(single);
        return filters;
    }
    // Steps by pairs; a last part without a partner, as after a trailing "|", is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString one = nameFilter(parts.at(i), parts.at(i + 1));
        if (!one.isEmpty()) filters.append(one);
    }
    return filters;
}

bool ConfirmOverwrite(const QString &fileName)
{
    QString message
        = LangText("Soubor %s již existuje. Přepsat ?", "File %s already exists. Overwrite it ?");
    message.replace(QStringLiteral("%s"), fileName);
    return MyMessageDlg(QString(), message, mtWarning, mbYesNo, 0) == mrYes;
}

bool CanWriteFile(const QString &fileName)
{
    if (fileName.isEmpty()) return false;
    if (MyFileExists(fileName)) return ConfirmOverwrite(fileName);
    return true;
}

bool ExecuteFileDialog(const QString &title, QString &fileName, const QString &filter, bool save,
    const QString &initialFolder)
{
    const QString currentFolder = QDir::currentPath();
    TFileDialogRequest request;
    request.Title = title;
    request.FileName = fileName;
    request.NameFilters = NameFiltersOfFilter(filter);
    request.DefaultExt = DefaultExtOfFilter(filter);
    request.InitialFolder = initialFolder;
    request.Save = save;

    bool result = false;
    QString chosen;
    if (installedUi != nullptr && installedUi->Execute(request, chosen)) {
        // The extension goes on before the check, so the question is about the completed name. If
        // the user refuses to overwrite, the result is false but fileName already holds the new
        // name.
        fileName = AddDefaultExt(chosen, request.DefaultExt);
        result = save ? CanWriteFile(fileName) : true;
    }
    // A dialog may change the process's current folder, on which relative file names depend; this
    // runs after a cancel too.
    if (QDir::currentPath() != currentFolder) QDir::setCurrent(currentFolder);
    return result;
}

bool ChooseFileIn(
    const QString &title, QString &filterAndName, const QString &initialFolder, bool save)
{
    // Starts empty, so no name is proposed and a cancel leaves the text empty.
    QString name;
    const bool chosen = ExecuteFileDialog(title, name, filterAndName, save, initialFolder);
    filterAndName = name;
    return chosen;
}

bool ChooseFile(const QString &title, QString &filterAndName, bool save)
{
    return ChooseFileIn(title, filterAndName, QString(), save);
}

bool ChooseOpenFile(const QString &title, QString &filterAndName)
{
    return ChooseFile(title, filterAndName, false);
}

bool TFileDialogUi::ExecuteFolder(const QString &, QString &)
{
    return false;
}

bool ChooseFolder(const QString &title, QString &folder)
{
    if (installedUi == nullptr) return false;
    // A copy, so that a cancel or an empty answer leaves the caller's folder unchanged.
    QString chosen = folder;
    if (!installedUi->ExecuteFolder(title, chosen) || chosen.isEmpty()) return false;
    // The length test keeps a lone "/" whole; "/data/x//" becomes "/data/x".
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    folder = chosen;
    return true;
}
