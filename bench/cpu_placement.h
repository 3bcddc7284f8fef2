// Keeps a benchmark's station on a CPU of its own, and starts the programs
// that stand for the world outside it (simulated receivers, browsers,
// scrapers, hostile clients) on that CPU or on the others. In use those run
// on other machines; on a small test machine they would otherwise take turns
// with the station on its core and in its caches, and a figure would tell how
// the machine shares its cores rather than what the station does.
#pragma once

#include <QString>

#include <sched.h>

class QProcess;

namespace vantor::bench {

class CpuPlacement
{
public:
    // Puts the calling thread, and the threads it starts later, on the first
    // CPU this process may use, when it may use two or more; otherwise
    // places nothing. Call it before any thread is started.
    static CpuPlacement PlaceStation();

    // The process, once started, runs on the CPUs the station left.
    void keepOff(QProcess &process) const;
    // The process, once started, runs on the station's CPU (a station that
    // is a program of its own).
    void keepOn(QProcess &process) const;

    // A line for the figures' heading: what runs on the station's CPU and
    // what on the others ("CPUs: the station alone on 0, the simulated
    // receivers on 1").
    QString describe(const QString &onStation, const QString &onOthers) const;

private:
    void runOn(QProcess &process, const cpu_set_t &cpus) const;
    static QString numbers(const cpu_set_t &cpus);

    bool m_placed = false;
    cpu_set_t m_station{};
    cpu_set_t m_others{};
};

} // namespace vantor::bench
