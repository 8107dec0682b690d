#pragma once
// Freeing a file of hundreds of megabytes takes the file system tens of milliseconds, more where
// it passes each freed block on to the disk. A big file that an opening replaces is moved aside
// and removed on a thread of its own, beside the opening's work, instead of being waited for.

#include <QtCore/QString>

// Moves the file `fileName` aside, when it is a megabyte or more, and removes it in the
// background. False when the file is smaller, missing or cannot be moved: it is then where it was.
bool SetBigFileAside(const QString &fileName);

// Returns once every file set aside is removed.
void WaitForFilesSetAside();
