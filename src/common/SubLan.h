#pragma once
// The bilingual text table. Every user text is written in the program as a (Czech, English)
// pair; the Czech text is the key of the table loaded from the language file, and a text the
// table lacks falls back to English and is written once to the log of missing texts.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

inline constexpr int MaxLanguages = 20;
inline constexpr int LanguageNameCapacity = 15;

// The current language, 1-based: 1 Czech, 2 English.
extern uint16_t LanguageIndex;

QString LangText(const QString &czech, const QString &english);
QString LangKey(const QString &key);
QString AssignText(const QString &text);
void LoadLangTable(const QString &fileName);

// Name of language `index` (1..20) as the language file gives it; empty when not given.
QString LanguageName(int index);
QStringList LanguageNames();

QString LangAscii(const QString &text);
QString GetLanguageFolder(const QString &folder);
QString GetHomePage(bool full);
QString RemoveDiacritics(const QString &text);
QString UpperCaseCz(const QString &text);

// The file of missing texts; empty while the settings folder is unknown.
QString LangLogFileName();
// Back to the state of program start: no table, no language names, English.
void ResetLangTable();
