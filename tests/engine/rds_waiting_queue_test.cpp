// The groups of many devices wait in one queue, interleaved as they arrive;
// each device must get exactly its own, oldest first, with the time each
// arrived, whether the whole queue is taken or one device's groups alone.
#include "rds_waiting_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using namespace vantor;

namespace {

// Block A tells the device, block B the arrival's place in the queue.
RdsGroup Arrival(int device, int place)
{
    RdsGroup group;
    group.blocks = {static_cast<std::uint16_t>(device), static_cast<std::uint16_t>(place), 0, 0};
    group.received = 0xF;
    return group;
}

} // namespace

TEST(RdsWaitingQueue, GivesEachDeviceItsOwnGroupsInArrivalOrder)
{
    RdsWaitingQueue queue;
    // Devices 0 and 2 interleaved, device 1 only twice; far more groups than
    // the queue fetches ahead, so that fetching ahead meets every device.
    std::vector<int> arrivals;
    for (int k = 0; k < 40; ++k)
        arrivals.push_back(k == 7 || k == 30 ? 1 : k % 3 == 0 ? 2 : 0);
    for (int k = 0; k < static_cast<int>(arrivals.size()); ++k)
        queue.append(arrivals[static_cast<std::size_t>(k)],
                     Arrival(arrivals[static_cast<std::size_t>(k)], k), 100.0 + k / 2);

    // Device 1 tuned: its groups alone, the others keep waiting.
    std::vector<int> taken;
    queue.takeDevice(1, [&](const RdsGroup &group, TDateTime time) {
        EXPECT_EQ(group[RdsGroup::A], 1);
        EXPECT_EQ(time, 100.0 + group[RdsGroup::B] / 2);
        taken.push_back(group[RdsGroup::B]);
    });
    EXPECT_EQ(taken, (std::vector<int>{7, 30}));
    queue.takeDevice(1, [&](const RdsGroup &, TDateTime) { ADD_FAILURE() << "taken twice"; });

    std::map<int, std::vector<int>> byDevice;
    std::vector<int> located, fetched;
    queue.takeAll(
        [&](int device, const RdsGroup &group, TDateTime time) {
            EXPECT_EQ(group[RdsGroup::A], device);
            EXPECT_EQ(time, 100.0 + group[RdsGroup::B] / 2);
            byDevice[device].push_back(group[RdsGroup::B]);
        },
        [&](int device) { located.push_back(device); },
        [&](int device) { fetched.push_back(device); });
    std::map<int, std::vector<int>> expected;
    for (int k = 0; k < static_cast<int>(arrivals.size()); ++k)
        if (arrivals[static_cast<std::size_t>(k)] != 1)
            expected[arrivals[static_cast<std::size_t>(k)]].push_back(k);
    EXPECT_EQ(byDevice, expected);
    // Only devices whose groups still wait are fetched ahead.
    for (const std::vector<int> *ahead : {&located, &fetched}) {
        EXPECT_FALSE(ahead->empty());
        for (const int device : *ahead)
            EXPECT_TRUE(device == 0 || device == 2) << device;
    }

    // Taken whole, the queue is empty.
    int calls = 0;
    queue.takeAll([&](int, const RdsGroup &, TDateTime) { ++calls; }, [](int) {}, [](int) {});
    EXPECT_EQ(calls, 0);
}
