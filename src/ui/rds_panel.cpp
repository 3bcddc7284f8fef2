/*
 * Shows, in one tab, what the RDS decoder of the device named by the selector callback has
 * received: the station name in large type, the name being received, RadioText, TP and TA lights
 * and a form of further values. Every label is made by Field, which registers it by name in
 * m_fields; Show later finds the form's labels by those same names, so the two lists have to
 * agree. Refresh reads the decoder state through the engine, while Invalidate, SecondPassed and
 * showEvent decide when to do so, using m_stale and the group count last shown so that a hidden
 * panel does no work.
 */
#include "rds_panel.h"

#include "engine.h"
#include "rds_decoder.h"
#include "rds_reception.h"
#include "rds_tables.h"
#include "signal_light.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace vantor {

namespace {

// What every field shows for a value not received.
const QString Nothing = QStringLiteral("-");

// Upper-case hex padded with zeros to `digits`: Hex(0x9201, 4) gives "9201", Hex(0xE1, 2) "E1" and
// Hex(5, 2) "05"; any negative value shows "-".
QString Hex(int value, int digits)
{
    return value < 0 ? Nothing
                     : QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString Frequencies(const QList<double> &list)
{
    QStringList texts;
    // One decimal each, joined by spaces: 87.6 and 98.5 give "87.6 98.5".
    for (double mhz : list)
        texts << QString::number(mhz, 'f', 1);
    return texts.join(QLatin1Char(' '));
}

QString AfText(const RdsAlternativeFrequencies &af)
{
    if (af.same.isEmpty() && af.regional.isEmpty())
        return Nothing;
    if (!af.methodB)
        return Frequencies(af.same) + QStringLiteral(" MHz");
    // Gives, for one, "for 98.5 MHz: 97.3 101.2; regional variants: 94.0". The prefix appears even
    // when only regional variants arrived.
    QString text = QStringLiteral("for %1 MHz: %2")
                       .arg(QString::number(af.tuned, 'f', 1), Frequencies(af.same));
    if (!af.regional.isEmpty())
        text += QStringLiteral("; regional variants: ") + Frequencies(af.regional);
    return text;
}

QString CountryText(const RdsState &s)
{
    if (s.ecc < 0)
        return Nothing;
    const QString country = EccCountry(s.ecc, s.pi);
    // "E1 / DK" when the table knows the country of the ECC and PI, else the ECC alone in hex.
    return country.isEmpty() ? Hex(s.ecc, 2) : Hex(s.ecc, 2) + QStringLiteral(" / ") + country;
}

QString RtPlusText(const QList<RdsRtPlusItem> &items)
{
    QStringList lines;
    for (const RdsRtPlusItem &item : items)
        lines << item.type + QStringLiteral(": ") + item.text;
    // One line per RT+ item, "type: text".
    return lines.isEmpty() ? Nothing : lines.join(QLatin1Char('\n'));
}

// The group types received, most frequent first, each with its share.
QString GroupMixText(const RdsState &s)
{
    std::vector<std::pair<std::uint64_t, int>> counts;
    std::uint64_t total = 0;
    // Only the types seen enter the list, each with its index into groupCounts.
    for (int t = 0; t < int(s.groupCounts.size()); ++t) {
        if (s.groupCounts[t]) {
            counts.emplace_back(s.groupCounts[t], t);
            total += s.groupCounts[t];
        }
    }
    if (total == 0)
        return Nothing;
    // Stable, so types with equal counts keep their index order and do not swap places between
    // refreshes.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (const auto &[count, type] : counts) {
        // Counts of 90, 9 and 1 give 90 %, 9 % and 1 %; a share under 1 % shows "<1" instead of
        // rounding to 0.
        const double percent = 100.0 * double(count) / double(total);
        parts << QStringLiteral("%1 %2 %").arg(RdsGroupTypeName(type),
                                               percent < 1 ? QStringLiteral("<1")
                                                           : QString::number(qRound(percent)));
    }
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" (of %1 groups)").arg(total);
}

QString ErrorShareText(double share)
{
    return share < 0 ? QStringLiteral("- (after the first whole minute)")
                     : QString::number(share, 'f', 1) + QStringLiteral(" % of blocks lost");
}

// The PS being received when it differs from the last one received whole
// in a segment that arrived (a station repeating its name shows nothing).
QString ArrivingName(const decltype(RdsState::ps) &ps)
{
    // A PS segment holds two characters: bit n of `segments` stands for characters 2n and 2n+1.
    constexpr int SegmentChars = 2;
    const QString receiving = ps.receiving();
    // Before any segment arrives, receiving() is empty and the loop does not run, so the label is
    // empty. Before any PS was received whole, `complete` is empty and any segment that arrived
    // counts as different.
    for (int segment = 0; segment * SegmentChars < receiving.size(); ++segment) {
        // With complete "RADIO 1 " and receiving "RADIO 2 " with bit 3 set, characters 6 and 7
        // read "2 " against "1 ", so the name being received shows. Segments that did not arrive
        // are ignored even where their blanks differ.
        if (((ps.segments >> segment) & 1u) != 0 &&
            receiving.mid(segment * SegmentChars, SegmentChars) !=
                ps.complete.mid(segment * SegmentChars, SegmentChars))
            return QStringLiteral("receiving \"%1\"").arg(receiving);
    }
    return QString();
}

void SetText(QLabel *label, const QString &text)
{
    // Skips setText when nothing changed, the usual case for a refresh every second.
    if (label->text() != text)
        label->setText(text);
}

} // namespace

RdsPanel::RdsPanel(Engine &engine, std::function<int()> selectedDevice, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_selected(std::move(selectedDevice))
{
    setObjectName(QStringLiteral("TabSheetRDS"));
    setAccessibleName(QStringLiteral("RDS"));

    // Eight characters in a fixed-pitch face, so a scrolling name does not jump.
    m_ps = Field(QStringLiteral("PS"));
    QFont large = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // 2.6 times the panel's own font size.
    large.setPointSizeF(font().pointSizeF() * 2.6);
    large.setBold(true);
    m_ps->setFont(large);
    // Nine advances of 'W': room for the eight characters and one to spare.
    m_ps->setMinimumWidth(QFontMetrics(large).horizontalAdvance(QLatin1Char('W')) * 9);
    m_psReceiving = Field(QStringLiteral("PS being received"));
    m_radioText = Field(QStringLiteral("RadioText"));
    m_radioText->setWordWrap(true);
    // TP and TA are SignalLight widgets rather than labels, so they are not in m_fields.
    m_tp = new SignalLight(QStringLiteral("TP"), this);
    m_ta = new SignalLight(QStringLiteral("TA"), this);

    auto *lights = new QVBoxLayout;
    lights->addWidget(m_tp);
    lights->addWidget(m_ta);
    lights->addStretch();
    auto *names = new QVBoxLayout;
    names->addWidget(m_ps);
    names->addWidget(m_psReceiving);
    auto *top = new QHBoxLayout;
    top->addLayout(names);
    // A gap of three average character widths between the names and the lights.
    top->addSpacing(fontMetrics().averageCharWidth() * 3);
    top->addLayout(lights);
    top->addStretch();

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The caption is the field's buddy, and each caption passed here is also the name the field
    // was registered under.
    const auto row = [&](const QString &caption, QLabel *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("RadioText"), m_radioText);
    // These are the names Show's field lookup has to use.
    for (const char *name :
         {"PTY", "PI", "ECC / country", "AF", "RT+", "Group types", "Block errors"})
        row(QLatin1String(name), Field(QLatin1String(name)));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addStretch();
}

QLabel *RdsPanel::Field(const QString &name)
{
    // Starts at "-", as for nothing received.
    auto *label = new QLabel(Nothing, this);
    label->setAccessibleName(name);
    // Received texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fields.insert(name, label);
    return label;
}

QString RdsPanel::FieldText(const QString &name) const
{
    const QLabel *field = m_fields.value(name);
    // An unknown name gives an empty text.
    return field ? field->text() : QString();
}

void RdsPanel::Invalidate()
{
    // The flag stays set while the panel is hidden, so showEvent refreshes once the tab is shown.
    m_stale = true;
    if (isVisible())
        Refresh();
}

void RdsPanel::SecondPassed()
{
    if (!isVisible())
        return;
    // The selector is asked anew each time, so choosing another device takes effect at the next
    // check.
    const int device = m_selected();
    // Without a valid device that has a decoder this returns before the stale test; such a panel
    // is refreshed by Invalidate or showEvent.
    if (m_engine.InvalidDevice(device) || !m_engine.DeviceTable()[device].Rds)
        return;
    // `groups` grows with every decoded group, so a difference means something arrived; this gives
    // at most one refresh a second.
    if (m_engine.DeviceTable()[device].Rds->decoder.state().groups != m_shownGroups)
        m_stale = true;
    if (m_stale)
        Refresh();
}

void RdsPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        Refresh();
}

void RdsPanel::Refresh()
{
    m_stale = false;
    ++m_refreshes;
    const int device = m_selected();
    // No valid device or no decoder shows the default state, "-" in every field.
    const bool decoding = !m_engine.InvalidDevice(device) && m_engine.DeviceTable()[device].Rds;
    Show(decoding ? &m_engine.DeviceTable()[device].Rds->decoder.state() : nullptr);
}

void RdsPanel::Show(const RdsState *state)
{
    // Default-constructed: every value -1 or empty, every count zero.
    static const RdsState NothingReceived;
    const RdsState &s = state ? *state : NothingReceived;
    // Remembered so that SecondPassed can tell whether new groups arrived.
    m_shownGroups = s.groups;
    // Preference "RDSPtyNames" set to 1 selects the RBDS names; any other value the RDS ones.
    const PtyNames table = m_engine.Prefs().Integer(QStringLiteral("RDSPtyNames")) == 1
                               ? PtyNames::Rbds
                               : PtyNames::Rds;
    // Each name passed must be one the constructor registered; an unknown one gives a null label
    // that SetText would then use.
    const auto field = [this](const char *name) { return m_fields.value(QLatin1String(name)); };
    SetText(m_ps, s.ps.complete.isEmpty() ? Nothing : s.ps.complete);
    SetText(m_psReceiving, ArrivingName(s.ps));
    SetText(m_radioText, s.rt.complete.isEmpty() ? Nothing : s.rt.complete);
    SetText(field("PTY"), s.pty < 0
                              ? Nothing
                              : QString::number(s.pty) + QLatin1Char(' ') + PtyName(s.pty, table));
    SetText(field("PI"), Hex(s.pi, 4));
    SetText(field("ECC / country"), CountryText(s));
    SetText(field("AF"), AfText(s.af));
    SetText(field("RT+"), RtPlusText(s.rtPlus));
    SetText(field("Group types"), GroupMixText(s));
    SetText(field("Block errors"), ErrorShareText(s.blockErrorShare));
    m_tp->setFlag(s.tp);
    m_ta->setFlag(s.ta);
}

} // namespace vantor
