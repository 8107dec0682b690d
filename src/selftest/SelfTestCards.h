#pragma once
// The stored card images of the decoder self-tests (SelfTestCards.cpp says how they are laid
// out).

#include <QtCore/QByteArray>

inline constexpr int SelfTestFrameBytes = 137;

enum class TSelfTestCard {
    SI9, // SI-Card 9 1100021
    TCard2, // tCard 6000001 with two punches
    TCard5, // tCard 6000001 with five records, two of them of the day before
    TCard25, // tCard 6000001 whose ring of 25 records has wrapped: block 0
    TCard25Block1, // and its block 1
};

QByteArray SelfTestCardFrame(TSelfTestCard card);
// Tests put a changed image in place of a stored one; the reset brings back every stored one.
void SetSelfTestCardFrame(TSelfTestCard card, const QByteArray &frame);
void ResetSelfTestCardFrames();
