#pragma once
// How control numbers are shown on map labels, description sheets and tickets. Event settings
// byte 2030 (ControlLetters, written as 1 on every open) holds 1 for numbers; letters (A for
// control 1 ...) are shown only when it is 0, so that opening an event never turns the
// numbers of its maps into letters.

#include <QtCore/QString>

// The label of control number q (from 1): a letter A..Z when the event asks for letters, else
// (and past Z) the number. Empty for q below 1.
QString ControlNumberLabel(int q);
