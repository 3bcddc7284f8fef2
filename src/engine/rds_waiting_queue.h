// The RDS groups that wait for their devices' turn to be decoded, in the
// order they arrived, each with its device and its time of arrival.
#pragma once

#include "date_time.h"
#include "rds_group.h"

#include <cstddef>
#include <vector>

namespace vantor {

class RdsWaitingQueue
{
public:
    void append(int device, const RdsGroup &group, TDateTime time)
    {
        m_groups.push_back({group, device, time});
    }
    void clear() { m_groups.clear(); }

    // Calls `take(device, group, time)` with every waiting group, oldest
    // first, and empties the queue. What a group's decoding reads is fetched
    // into the cache ahead, in two steps: `locate(device)` some groups
    // before `fetch(device)`, which may read what `locate` fetched.
    template <class Take, class Locate, class Fetch>
    void takeAll(Take take, Locate locate, Fetch fetch)
    {
        const std::size_t count = m_groups.size();
        for (std::size_t k = 0; k < count; ++k) {
            if (k + LocateAhead < count && m_groups[k + LocateAhead].device >= 0)
                locate(m_groups[k + LocateAhead].device);
            if (k + FetchAhead < count && m_groups[k + FetchAhead].device >= 0)
                fetch(m_groups[k + FetchAhead].device);
            const Waiting &waiting = m_groups[k];
            if (waiting.device >= 0)
                take(waiting.device, waiting.group, waiting.time);
        }
        m_groups.clear();
    }

    // Calls `take(group, time)` with the device's waiting groups, oldest
    // first; the other devices' groups keep waiting.
    template <class Take> void takeDevice(int device, Take take)
    {
        for (Waiting &waiting : m_groups) {
            if (waiting.device == device) {
                take(waiting.group, waiting.time);
                waiting.device = -1;
            }
        }
    }

private:
    // The queue is read front to back, so reading it waits for nothing; the
    // decoders it leads to are each in a place of their own.
    static constexpr std::size_t LocateAhead = 16;
    static constexpr std::size_t FetchAhead = 8;

    struct Waiting {
        RdsGroup group;
        int device; // -1: taken already
        TDateTime time;
    };
    std::vector<Waiting> m_groups;
};

} // namespace vantor
