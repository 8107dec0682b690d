#pragma once
// The club record: names, country, postal and e-mail address and the club's account for the
// event. Layout, image keeping and buffer reset work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

// The club of vacant places: shown as "---", nothing is booked on it. Club id 0 is no club.
inline constexpr int VacantClubId = 10000;

struct TClubRecord
{
    static constexpr int RecordSize = 319;

    TRecordHeader Header; // 0, id = club id
    uint16_t F5 = 0;
    QString ShortName; // 7, the key (10)
    QString Name; // 18 (40)
    QString Country; // 59 (3)
    double Payment = 0; // 63, amount to pay; the amounts are 8-byte reals
    double Paid = 0; // 71
    double EntryFee = 0; // 79, sum of entry fees
    double CardFee = 0; // 87, sum of card rents
    int16_t CardNo = 0; // 95, rented cards
    double Penalty = 0; // 97
    int32_t Count = 0; // 105, entries
    std::array<uint8_t, 10> F109 {};
    QString AddrName; // 119 (22)
    QString AddrStreet; // 142 (25)
    QString AddrTown; // 168 (20)
    QString AddrZip; // 189 (11)
    QString AddrCountry; // 201 (20)
    TArray1<int32_t, 10> Fee; // 222, Fee1..Fee10: counts of the event's named fees
    QString AddrEmail; // 262 (35)
    QString F298; // (20)

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TClubRecord ClubBuf;

// The defaults of a new club: the program options' default country, all else empty or 0.
void InitClubBuffer(TClubRecord &rec);
void InitClubBuffer();

// The record object of a club.
class TOddil : public TAbsObject
{
public:
    TOddil();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // The first 10 characters of the short name as given: no trimming, no change of case.
    static QString MakeKey(const QString &shortName);

    // A new object of the n-th club in key order or of the club with that id; nullptr when
    // there is none.
    static TOddil *CreateNth(int n);
    static TOddil *CreateById(int id);

    TClubRecord Rec;
};
