#pragma once
// A window's flag held up for as long as the holder lives (a running action, a setting being
// applied), so that no early return or thrown error leaves it set.

class TFlagHold
{
public:
    explicit TFlagHold(bool &flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TFlagHold() { FFlag = FOld; }
    TFlagHold(const TFlagHold &) = delete;
    TFlagHold &operator=(const TFlagHold &) = delete;

private:
    bool &FFlag;
    bool FOld;
};
