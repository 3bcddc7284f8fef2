// The groups of many devices wait in one queue, interleaved as they arrive;
// each device's turn must take exactly its own, oldest first, with the time
// each arrived.
#include "rds_waiting_queue.h"

#include <gtest/gtest.h>

#include <array>

using namespace vantor;

TEST(RdsWaitingQueue, GivesEachDeviceItsOwnGroupsInArrivalOrder)
{
    RdsWaitingQueue queue;
    std::array<int, 3> last{-1, -1, -1};
    // Devices 0 and 2 interleaved, device 1 only once, in the middle; two
    // groups at a time, as a tick's groups share its time.
    const int arrivals[] = {0, 2, 2, 0, 1, 0, 2, 0};
    for (int k = 0; k < static_cast<int>(std::size(arrivals)); ++k) {
        const int device = arrivals[k];
        RdsGroup group;
        group.blocks = {static_cast<std::uint16_t>(device), static_cast<std::uint16_t>(k), 0, 0};
        group.received = 0xF;
        last[static_cast<std::size_t>(device)] =
            queue.append(group, 100.0 + k / 2, last[static_cast<std::size_t>(device)]);
    }
    std::vector<int> order;
    for (int device = 0; device < 3; ++device) {
        std::vector<int> taken;
        queue.prefetch(last[static_cast<std::size_t>(device)]);
        queue.forEach(last[static_cast<std::size_t>(device)], order,
                      [&](const RdsGroup &group, TDateTime time) {
                          EXPECT_EQ(group[RdsGroup::A], device);
                          EXPECT_EQ(time, 100.0 + group[RdsGroup::B] / 2);
                          taken.push_back(group[RdsGroup::B]);
                      });
        std::vector<int> expected;
        for (int k = 0; k < static_cast<int>(std::size(arrivals)); ++k) {
            if (arrivals[k] == device)
                expected.push_back(k);
        }
        EXPECT_EQ(taken, expected) << "device " << device;
    }

    // A device with nothing waiting takes nothing; a cleared queue starts at
    // the front again.
    int calls = 0;
    queue.forEach(-1, order, [&](const RdsGroup &, TDateTime) { ++calls; });
    EXPECT_EQ(calls, 0);
    queue.clear();
    EXPECT_EQ(queue.append(RdsGroup(), 1.0, -1), 0);
}
