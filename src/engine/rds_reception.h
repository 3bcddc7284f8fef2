// What one device decodes of its station's RDS: the decoder and the change
// log, kept with the device and started afresh at each tuning, and when each
// group type last arrived, for the alarms that miss one.
#pragma once

#include "prefetch.h"
#include "rds_change_log.h"
#include "rds_decoder.h"

#include <algorithm>

namespace vantor {

struct RdsReception {
    RdsReception(const QString &appLogsFolder, const QString &name)
        : log(appLogsFolder, name), deviceName(name)
    {}

    // Forgets the station before: the device was tuned.
    void restart()
    {
        decoder.reset();
        lastArrival.fill(0);
        judgedSince = 0;
        groupsSinceJudged = 0;
        taSinceJudged = -1;
    }

    // Starts fetching what decoding the device's groups touches into the
    // cache, ahead of its turn.
    void prefetch() const
    {
        // The counts and the arrival times of the group types most sent.
        Prefetch(this, &lastArrival[8]);
        decoder.prefetch();
        log.prefetch();
    }

    // When a group of the type index last arrived, or when the alarms began
    // to judge the reception if that is later: a type never received counts
    // as missing from then on.
    TDateTime arrivedSince(int typeIndex) const
    {
        return std::max(lastArrival[static_cast<std::size_t>(typeIndex)], judgedSince);
    }

    // RadioText last arrived, in 2A or 2B.
    TDateTime radioTextSince() const { return std::max(arrivedSince(4), arrivedSince(5)); }

    // The longest missing of the types: the oldest of their arrivals.
    TDateTime oldestArrival(const QList<int> &typeIndices) const
    {
        TDateTime oldest = 0;
        for (const int type : typeIndices) {
            const TDateTime since = arrivedSince(type);
            if (oldest == 0 || since < oldest)
                oldest = since;
        }
        return oldest;
    }

    // What every group touches comes first.
    // Since the RDS alarms last judged: the groups decoded, and the TA flag
    // the last of them that carries one had (-1: none did).
    int groupsSinceJudged = 0;
    int taSinceJudged = -1;
    std::array<TDateTime, 32> lastArrival{}; // by RdsGroup::typeIndex()
    RdsDecoder decoder;
    RdsChangeLog log;
    TDateTime judgedSince = 0; // the first tick the RDS alarms judged, 0 before
    QString deviceName;        // the name the change log files carry
};

} // namespace vantor
