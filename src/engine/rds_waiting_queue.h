// The RDS groups received for the devices of one turn of the receive cycle,
// waiting for each device's turn to be decoded. A group points back to its
// device's group before it, so that taking one writes nothing older.
#pragma once

#include "date_time.h"
#include "prefetch.h"
#include "rds_group.h"

#include <cstdint>
#include <vector>

namespace vantor {

class RdsWaitingQueue
{
public:
    // Adds a device's group after its group waiting at `previous` (-1: none
    // waits); returns where the new one waits.
    int append(const RdsGroup &group, TDateTime time, int previous)
    {
        // The groups of a tick share its time: each time is kept once.
        if (m_times.empty() || m_times.back() != time)
            m_times.push_back(time);
        m_groups.push_back({group, static_cast<std::uint32_t>(m_times.size() - 1)});
        m_previous.push_back(previous);
        return static_cast<int>(m_previous.size()) - 1;
    }
    void clear()
    {
        m_groups.clear();
        m_previous.clear();
        m_times.clear();
    }

    // Calls `take(group, time)` with each of a device's waiting groups,
    // oldest first; `last` is where its newest waits. `order` is room for
    // the walk, kept by the caller to be used again.
    template <class Take> void forEach(int last, std::vector<int> &order, Take take) const
    {
        order.clear();
        for (int k = last; k >= 0; k = m_previous[static_cast<std::size_t>(k)])
            order.push_back(k);
        for (auto k = order.rbegin(); k != order.rend(); ++k) {
            const Waiting &waiting = m_groups[static_cast<std::size_t>(*k)];
            take(waiting.group, m_times[waiting.time]);
        }
    }

    // Starts fetching the device's waiting groups into the cache.
    void prefetch(int last) const
    {
        for (int k = last; k >= 0; k = m_previous[static_cast<std::size_t>(k)])
            Prefetch(&m_groups[static_cast<std::size_t>(k)], sizeof(Waiting));
    }

private:
    // Sixteen bytes, four to a cache line: a tick's groups share its time,
    // kept once in m_times rather than beside each group.
    struct Waiting {
        RdsGroup group;
        std::uint32_t time; // where in m_times
    };

    // The links apart from the groups: a device's turn walks its links
    // first, and at a thousand devices a walk through the groups themselves
    // waited for one line out of the cache after another.
    std::vector<Waiting> m_groups;
    std::vector<int> m_previous; // by group: where its device's group before it waits, -1: none
    std::vector<TDateTime> m_times;
};

} // namespace vantor
