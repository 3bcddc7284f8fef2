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
    RdsWaitingQueue &queue = m_rdsWaiting[static_cast<std::size_t>(device % ReceiveCycles)];
    d.RdsWaitingLast = queue.append(group, now, d.RdsWaitingLast);
}

void Engine::DecodeWaitingRds(int device)
{
    TDevice &d = Devices[device];
    if (d.RdsWaitingLast < 0)
        return;
    if (!d.Rds)
        d.Rds = std::make_shared<RdsReception>(Folders.AppLogsFolder, d.Name);
    RdsReception &rds = *d.Rds;
    const RdsWaitingQueue &queue = m_rdsWaiting[static_cast<std::size_t>(device % ReceiveCycles)];
    std::uint32_t changedAny = 0;
    queue.forEach(d.RdsWaitingLast, m_rdsOrder, [&](const RdsGroup &group, TDateTime time) {
        ++rds.groupsSinceJudged;
        const int type = group.typeIndex();
        if (type >= 0) {
            rds.lastArrival[static_cast<std::size_t>(type)] = time;
            // The station's own TA flag rides in 0A, 0B and 15B.
            if (type <= 1 || type == 31)
                rds.taSinceJudged = (group[RdsGroup::B] >> 4) & 1;
        }
        const std::uint32_t changes = rds.decoder.feed(group, time);
        changedAny |= changes;
        // The preference is looked up only for a line to write: a lookup at
        // every device's turn cost an eighth of all decoding.
        if ((changes || rds.log.pending()) &&
            !rds.log.record(rds.decoder.state(), changes, time, PtyTable(m_prefs)))
            AddToActivityLog(device, QStringLiteral("Cannot write to the RDS change log ") +
                                         rds.log.errorString());
    });
    d.RdsWaitingLast = -1;
    if (changedAny)
        Note(device, RdsChanged);
}

void Engine::PrefetchRds(int device) const
{
    const int count = static_cast<int>(Devices.size());
    // The pointer to a device's reception is out of the cache as well, and
    // waiting for it stalled the fetching: it is fetched a turn earlier.
    if (device + ReceiveCycles < count)
        Prefetch(&Devices[device + ReceiveCycles].Rds, sizeof(Devices[device].Rds));
    if (device >= count)
        return;
    const TDevice &d = Devices[device];
    if (d.Rds)
        d.Rds->prefetch();
    m_rdsWaiting[static_cast<std::size_t>(device % ReceiveCycles)].prefetch(d.RdsWaitingLast);
}

void Engine::RestartRds(int device)
{
    // What the station before sent is decoded and logged under it.
    DecodeWaitingRds(device);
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
