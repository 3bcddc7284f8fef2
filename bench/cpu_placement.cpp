#include "cpu_placement.h"

#include <QProcess>
#include <QStringList>

namespace vantor::bench {

CpuPlacement CpuPlacement::PlaceStation()
{
    CpuPlacement placement;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return placement;
    CPU_ZERO(&placement.m_station);
    placement.m_others = allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            placement.m_stationCpu = cpu;
            break;
        }
    }
    CPU_SET(placement.m_stationCpu, &placement.m_station);
    CPU_CLR(placement.m_stationCpu, &placement.m_others);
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

QString CpuPlacement::stationCpus() const
{
    return numbers(m_station);
}

QString CpuPlacement::otherCpus() const
{
    return numbers(m_others);
}

QString CpuPlacement::numbers(const cpu_set_t &cpus)
{
    QStringList list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &cpus))
            list << QString::number(cpu);
    }
    return list.join(QLatin1Char(','));
}

} // namespace vantor::bench
