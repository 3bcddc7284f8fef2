// What one receiver hears of a station's RDS, decoded group by group: PI, PS,
// RadioText, PTY, the flags, AF lists, ECC, language, PIN, long PS, RT+, EON,
// group counts and the share of lost blocks. One decoder per device, reset
// when the device is tuned.
#pragma once

#include "date_time.h"
#include "rds_group.h"
#include "rds_tables.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace vantor {

// How a text's bytes stand for characters: the RDS character set (PS,
// RadioText) or UTF-8 (long PS).
enum class RdsCharset { Rds, Utf8 };

// A text sent in segments (PS, RadioText, long PS): the bytes of the one
// being received, and the last one received whole. The bytes are kept in
// place rather than in a string: every PS and RadioText group compares its
// segment with them, at a thousand devices a heap line each.
template <int Length, RdsCharset Charset = RdsCharset::Rds> struct RdsSegmentedText {
    static constexpr int Size = Length;
    static constexpr unsigned char Blank = 0x20;
    static constexpr std::array<unsigned char, Length> Blanks = [] {
        std::array<unsigned char, Length> blanks{};
        blanks.fill(Blank);
        return blanks;
    }();

    std::array<unsigned char, Length> bytes = Blanks; // Blank where nothing arrived yet
    std::uint32_t segments = 0;                       // segments of `bytes` that arrived
    bool started = false;   // a segment arrived (RadioText: a group) since the reset
    int completeLength = 0; // `complete` as received: its first bytes
    std::array<unsigned char, Length> completeBytes{};
    QString complete; // the last text received whole (empty until then)

    // The characters of `length` bytes from `first`.
    QString text(int first, int length) const
    {
        const auto *at = bytes.data() + first;
        if constexpr (Charset == RdsCharset::Utf8)
            return QString::fromUtf8(reinterpret_cast<const char *>(at), length);
        else
            return RdsText(at, length);
    }
    // The text being received, U+0020 where nothing arrived yet; empty
    // before anything arrived.
    QString receiving() const { return started ? text(0, Length) : QString(); }
    // Makes the first `length` bytes the complete text; true when the text
    // shown changed. Bytes that repeat the last ones build no string.
    bool publish(int length)
    {
        const auto end = bytes.begin() + length;
        if (length == completeLength && std::equal(bytes.begin(), end, completeBytes.begin()))
            return false;
        std::copy(bytes.begin(), end, completeBytes.begin());
        completeLength = length;
        QString value = text(0, length);
        if (value == complete)
            return false;
        complete = std::move(value);
        return true;
    }
};

// Another network announced through EON.
struct RdsOtherNetwork {
    int pi = -1;
    QString ps; // as far as received, blanks where nothing arrived
    int pty = -1;
    bool tp = false;
    bool ta = false;
    QList<double> frequencies; // MHz, in the order received
};

struct RdsAlternativeFrequencies {
    bool methodB = false;
    double tuned = 0;       // method B: the frequency the list is for
    QList<double> same;     // method A: the list; B: the same programme
    QList<double> regional; // method B: regional variants
    bool operator==(const RdsAlternativeFrequencies &) const = default;
};

struct RdsRtPlusItem {
    QString type; // "item.title", …
    QString text;
    bool operator==(const RdsRtPlusItem &) const = default;
};

// What decoding touches for nearly every group comes first, so that a
// device's turn fetches few cache lines.
struct RdsState {
    int pi = -1;
    int pty = -1;
    int tp = -1;
    int ta = -1;
    int ms = -1;              // 1 music, 0 speech
    int di = 0;               // decoder identification bits d0..d3 as received
    int rtFlag = -1;          // the A/B flag of the text being received
    int rtPlusTypeIndex = -1; // the group type index ODA 3A named for RT+
    std::uint64_t groups = 0;
    RdsSegmentedText<8> ps;
    RdsSegmentedText<64> rt;
    std::array<std::uint64_t, 32> groupCounts{}; // by RdsGroup::typeIndex()
    // Lost blocks in the minute that ended last, in percent, or -1 before a
    // whole minute was seen.
    double blockErrorShare = -1;
    int ecc = -1;
    int language = -1;
    int pinDay = -1, pinHour = -1, pinMinute = -1;
    RdsSegmentedText<32, RdsCharset::Utf8> longPs;
    RdsAlternativeFrequencies af;
    QList<RdsRtPlusItem> rtPlus;
    QList<RdsOtherNetwork> otherNetworks;
};

class RdsDecoder
{
public:
    // What one group changed, for the windows and the change log.
    enum Change : std::uint32_t {
        Pi = 1u << 0,
        Ps = 1u << 1,
        PsReceiving = 1u << 2,
        Rt = 1u << 3,
        Pty = 1u << 4,
        Tp = 1u << 5,
        Ta = 1u << 6,
        MsDi = 1u << 7,
        Af = 1u << 8,
        Ecc = 1u << 9,
        Language = 1u << 10,
        Pin = 1u << 11,
        LongPs = 1u << 12,
        RtPlus = 1u << 13,
        Eon = 1u << 14,
        ErrorShare = 1u << 15,
    };

    static constexpr int MaxOtherNetworks = 32;
    static constexpr int MaxFrequencies = 25; // an AF list holds at most 25

    // Decodes one group received at `now`; returns the Change bits it set.
    // The group counts change with every group and are not reported.
    std::uint32_t feed(const RdsGroup &group, TDateTime now);
    // Forgets everything (the device was tuned elsewhere).
    void reset();

    const RdsState &state() const { return m_state; }
    // Starts fetching into the cache what decoding the next groups reads:
    // the members most groups touch, the texts being received and the name
    // shown.
    void prefetch() const;

private:
    std::uint32_t decodeBasics(const RdsGroup &g);
    std::uint32_t decodePs(const RdsGroup &g);
    std::uint32_t decodeAf(int first, int second);
    std::uint32_t finishAf();
    std::uint32_t decodeRt(const RdsGroup &g);
    std::uint32_t decodeSlowLabels(const RdsGroup &g);
    std::uint32_t decodeLongPs(const RdsGroup &g);
    std::uint32_t decodeOda(const RdsGroup &g);
    std::uint32_t decodeRtPlus(const RdsGroup &g);
    std::uint32_t decodeEon(const RdsGroup &g);
    std::uint32_t countBlocks(const RdsGroup &g, TDateTime now);

    // The state of the minute's block count, the AF list and the RadioText
    // being received, read for nearly every group, before the rest.
    qint64 m_errorMinute = -1;
    std::uint32_t m_minuteBlocks = 0, m_minuteLost = 0;
    bool m_minuteWhole = false;
    bool m_rtVersionB = false;
    int m_rtEnd = -1; // where the RadioText's end mark stands, once received
    int m_rtPlusToggle = -1;
    // The AF list being gathered: the count announced, what arrived of it.
    int m_afExpected = -1;
    int m_afReceived = 0;
    int m_afTunedCode = -1;
    int m_afPairs = 0;
    RdsState m_state;
    RdsAlternativeFrequencies m_afGathering;
};

} // namespace vantor
