/*
 * Pins the calling thread to the first CPU it may use and keeps the remaining allowed CPUs as the
 * others. keepOff and keepOn then give a QProcess a child modifier that moves the started program
 * onto the others or onto the station's CPU. describe lists both sets for a heading. When placing
 * did not happen, every method leaves processes alone.
 */
#include "cpu_placement.h"

#include <QProcess>
#include <QStringList>

namespace vantor::bench {

CpuPlacement CpuPlacement::PlaceStation()
{
    CpuPlacement placement;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // With fewer than two allowed CPUs or a failed query, the placement returns with m_placed
    // still false.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return placement;
    CPU_ZERO(&placement.m_station);
    placement.m_others = allowed;
    int stationCpu = 0;
    // This ends because at least two bits are set. For example, allowed {2,3,5} gives station {2}
    // and others {3,5}.
    while (!CPU_ISSET(stationCpu, &allowed))
        ++stationCpu;
    CPU_SET(stationCpu, &placement.m_station);
    CPU_CLR(stationCpu, &placement.m_others);
    // Only a successful pin marks the placement; if it is refused, neither set is applied.
    placement.m_placed =
        sched_setaffinity(0, sizeof placement.m_station, &placement.m_station) == 0;
    return placement;
}

void CpuPlacement::keepOff(QProcess &process) const
{
    runOn(process, m_others);
}

void CpuPlacement::keepOn(QProcess &process) const
{
    runOn(process, m_station);
}

void CpuPlacement::runOn(QProcess &process, const cpu_set_t &cpus) const
{
    if (!m_placed)
        return;
    // Runs in the child between fork and exec: one system call, nothing that
    // allocates.
    process.setChildProcessModifier([cpus] { sched_setaffinity(0, sizeof cpus, &cpus); });
}

QString CpuPlacement::describe(const QString &onStation, const QString &onOthers) const
{
    if (!m_placed)
        return QStringLiteral("CPUs: not placed (fewer than two CPUs, or placing refused)");
    return QStringLiteral("CPUs: %1 on %2, %3 on %4")
        .arg(onStation, numbers(m_station), onOthers, numbers(m_others));
}

QString CpuPlacement::numbers(const cpu_set_t &cpus)
{
    QStringList list;
    // The scan covers the whole set size, so "3,5" comes out ascending.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &cpus))
            list << QString::number(cpu);
    }
    return list.join(QLatin1Char(','));
}

} // namespace vantor::bench
