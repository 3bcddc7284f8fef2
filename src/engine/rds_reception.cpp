// The RDS decoder of each device, fed where its groups arrive.
#include "rds_reception.h"
#include "engine.h"

namespace vantor {

namespace {
PtyNames PtyTable(const Preferences &prefs)
{
    return prefs.Integer(QStringLiteral("RDSPtyNames")) == 1 ? PtyNames::Rbds : PtyNames::Rds;
}
} // namespace

void Engine::ReceiveRdsGroup(int device, const RdsGroup &group, TDateTime now)
{
    TDevice &d = Devices[device];
    m_rdsWaiting[static_cast<std::size_t>(device % ReceiveCycles)].append(device, group, now);
    ++d.RdsWaiting;
}

void Engine::DecodeRdsGroup(int device, const RdsGroup &group, TDateTime time)
{
    TDevice &d = Devices[device];
    d.RdsWaiting = 0;
    if (!d.Rds)
        d.Rds = std::make_shared<RdsReception>(Folders.AppLogsFolder, d.Name);
    RdsReception &rds = *d.Rds;
    ++rds.groupsSinceJudged;
    const int type = group.typeIndex();
    if (type >= 0) {
        rds.lastArrival[static_cast<std::size_t>(type)] = time;
        // The station's own TA flag rides in 0A, 0B and 15B.
        if (type <= 1 || type == 31)
            rds.taSinceJudged = (group[RdsGroup::B] >> 4) & 1;
    }
    const std::uint32_t changes = rds.decoder.feed(group, time);
    if (changes)
        Note(device, RdsChanged);
    // The preference is looked up only for a line to write: a lookup for
    // every group cost an eighth of all decoding.
    if ((changes || rds.log.pending()) &&
        !rds.log.record(rds.decoder.state(), changes, time, PtyTable(m_prefs)))
        AddToActivityLog(device, QStringLiteral("Cannot write to the RDS change log ") +
                                     rds.log.errorString());
}

void Engine::DecodeWaitingRds(int cycle)
{
    // The queue holds the turn's devices' groups in arrival order, so a
    // device's groups are spread over it: read front to back, it costs no
    // waiting, and the decoders it leads to are fetched a few groups ahead.
    // At a thousand devices a decoder has left the cache since its last turn.
    m_rdsWaiting[static_cast<std::size_t>(cycle)].takeAll(
        [this](int device, const RdsGroup &group, TDateTime time) {
            DecodeRdsGroup(device, group, time);
        },
        [this](int device) { Prefetch(&Devices[device].Rds, sizeof(Devices[device].Rds)); },
        [this](int device) {
            if (const RdsReception *rds = Devices[device].Rds.get())
                rds->prefetch();
        });
}

void Engine::DecodeWaitingRdsOf(int device)
{
    if (Devices[device].RdsWaiting == 0)
        return;
    m_rdsWaiting[static_cast<std::size_t>(device % ReceiveCycles)].takeDevice(
        device,
        [&](const RdsGroup &group, TDateTime time) { DecodeRdsGroup(device, group, time); });
}

void Engine::RestartRds(int device)
{
    // What the station before sent is decoded and logged under it.
    DecodeWaitingRdsOf(device);
    TDevice &d = Devices[device];
    // A device renamed in the Device List writes its next lines under its new name.
    if (!d.Rds || d.Rds->deviceName != d.Name)
        d.Rds = std::make_shared<RdsReception>(Folders.AppLogsFolder, d.Name);
    d.Rds->restart();
    Note(device, RdsChanged);
    if (!d.Rds->log.tuned(d.Station.Name, m_clock.now()))
        AddToActivityLog(device, QStringLiteral("Cannot write to the RDS change log ") +
                                     d.Rds->log.errorString());
}

} // namespace vantor
