// The RDS decoder fed what a hostile or noisy receiver could deliver: group
// texts one per line, and the input's bytes taken as groups nine at a time
// (four blocks and which of them arrived). The decoder must not fault, its
// state must stay bounded, and every character of a PS or RadioText must be
// one the groups carried.
#include "rds_decoder.h"
#include "rds_tables.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace vantor;

namespace {

// Wraps one decoder together with every character the groups fed to it carried. After each group
// it checks the decoder's state and aborts the process on the first rule that state breaks.
class Checked
{
public:
    void feed(const RdsGroup &group)
    {
        // Only the high and low bytes of blocks B, C and D enter the received set, and only when
        // the group marks that block as arrived. A text character found only in block A fails the
        // check.
        for (const RdsGroup::Block b : {RdsGroup::B, RdsGroup::C, RdsGroup::D}) {
            if (group.has(b)) {
                m_received.insert(RdsChar(static_cast<unsigned char>(group[b] >> 8)));
                m_received.insert(RdsChar(static_cast<unsigned char>(group[b] & 0xFF)));
            }
        }
        m_decoder.feed(group, m_now);
        // The clock moves 1/11.4 of a second per group, so 114 groups span ten seconds of decoder
        // time.
        m_now += OneSecond / 11.4;
        check();
        // Every 500th group (500, 1000, …) resets the decoder and checks again, so the state a
        // reset leaves must keep the same rules.
        if (++m_groups % 500 == 0) {
            m_decoder.reset();
            check();
        }
    }

private:
    // Aborts on any character of text missing from the received set. A space passes only when
    // blanksAllowed is set, for texts still being filled in.
    void madeOfReceived(const QString &text, bool blanksAllowed) const
    {
        for (const QChar c : text) {
            if (!m_received.contains(c) && !(blanksAllowed && c == QLatin1Char(' ')))
                std::abort();
        }
    }

    void check() const
    {
        const RdsState &s = m_decoder.state();
        // A complete PS is either empty or exactly eight characters.
        if (!s.ps.complete.isEmpty() && s.ps.complete.size() != 8)
            std::abort();
        if (s.ps.receiving().size() > 8 || s.rt.receiving().size() > 64 ||
            s.rt.complete.size() > 64)
            std::abort();
        madeOfReceived(s.ps.complete, false);
        madeOfReceived(s.rt.complete, false);
        madeOfReceived(s.ps.receiving(), true);
        madeOfReceived(s.rt.receiving(), true);
        if (s.longPs.complete.size() > 32)
            std::abort();
        if (s.af.same.size() > RdsDecoder::MaxFrequencies ||
            s.af.regional.size() > RdsDecoder::MaxFrequencies)
            std::abort();
        if (s.otherNetworks.size() > RdsDecoder::MaxOtherNetworks || s.rtPlus.size() > 64)
            std::abort();
        for (const RdsOtherNetwork &on : s.otherNetworks) {
            if (on.ps.size() != 8 || on.frequencies.size() > RdsDecoder::MaxFrequencies)
                std::abort();
            madeOfReceived(on.ps, true);
        }
        if (s.blockErrorShare > 100)
            std::abort();
        // The per-type group counts must add up to the total group count, e.g. 3 of one type and 2
        // of another give 5.
        std::uint64_t counted = 0;
        for (const auto n : s.groupCounts)
            counted += n;
        if (counted != s.groups)
            std::abort();
    }

    RdsDecoder m_decoder;
    QSet<QChar> m_received;
    TDateTime m_now = ToDateTime(QDate(2024, 5, 1), QTime(12, 0));
    int m_groups = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Text lines and raw bytes each get their own checker, so neither path's received characters
    // can excuse the other's.
    Checked fromText;
    for (const QByteArray &line : bytes.split('\n')) {
        if (const auto group = RdsGroup::Parse(QString::fromLatin1(line)))
            fromText.feed(*group);
    }
    Checked fromBytes;
    // The input is read as nine-byte groups, and any tail shorter than nine is ignored: 20 bytes
    // give two groups and leave 2 bytes unused.
    for (std::size_t at = 0; at + 9 <= size; at += 9) {
        RdsGroup group;
        for (int b = 0; b < 4; ++b)
            group.blocks[b] =
                static_cast<std::uint16_t>(data[at + 2 * b] << 8 | data[at + 2 * b + 1]);
        // Only the low four bits of the ninth byte say which blocks arrived.
        group.received = data[at + 8] & 0xF;
        for (int b = 0; b < 4; ++b) {
            // A block marked missing is zeroed, so its bytes can never reach the received set or
            // the decoder.
            if (!group.has(static_cast<RdsGroup::Block>(b)))
                group.blocks[b] = 0;
        }
        fromBytes.feed(group);
    }
    return 0;
}
