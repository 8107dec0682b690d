// Linked into every test: the Windows families that the program names are answered by their
// portable twins from the moment an application object exists, as the program's start-up does.
#include "common/Fonts.h"

#include <QtCore/QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(InstallFontSubstitutions)
