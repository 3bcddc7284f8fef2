// Brings every configured device onto the device library and keeps its link
// up: one device per connection tick, round robin; tells a device's activity
// log of data its link lost.
#include "connection_entry.h"
#include "engine.h"

namespace vantor {

// On each tick every positive countdown drops by one, and the tick then works on one device only,
// taken round robin.
void Engine::TimerConnectTimer()
{
    RunGuarded([this] {
        const int count = static_cast<int>(Devices.size());
        if (count == 0)
            return;
        for (TDevice &d : Devices) {
            if (d.ConnectCountdown > 0)
                --d.ConnectCountdown;
        }
        ++G.ConnectIndex;
        // The index wraps to 0 past the end, including when the device table has shrunk.
        if (G.ConnectIndex < 0 || G.ConnectIndex >= count)
            G.ConnectIndex = 0;
        const int i = G.ConnectIndex;
        TDevice &d = Devices[i];

        // On its first visit a device gets its activity lines, its log and a library handle.
        if (d.Handle < 0) {
            if (!d.ActivityLines)
                d.ActivityLines.emplace();
            Note(i, Registered);
            OpenActivityLog(i, m_clock.now());
            d.Handle = InitializeDevice(i);
        }

        if (DeviceConnected(i)) {
            // A countdown of -1 marks a connection already announced, so this block runs once per
            // connect.
            if (d.ConnectCountdown < 0)
                return;
            d.ConnectCountdown = -1;
            d.ConnectAttempts = 0;
            d.BytesUnanswered = 0;
            d.UnansweredAlarmRaised = false;
            Note(i, ConnectionChanged);
            AddToActivityLog(1000 + i, QStringLiteral("Connected to ") + d.Connection);
            // A mode bit not yet set is what makes these commands go out: "*r" without the RDS
            // part, "*m" and "*p" without the measuring part.
            if (!(d.Mode & ModeRdsPart))
                Send(i, QStringLiteral("*r"));
            if (!(d.Mode & ModeMeasuringPart)) {
                Send(i, QStringLiteral("*m"));
                Send(i, QStringLiteral("*p"));
            }
            return;
        }
        // Not connected, with the countdown still running: wait for it to reach 0.
        if (d.ConnectCountdown > 0)
            return;
        // A countdown of -1 means the device was connected. This visit logs the disconnect and
        // only starts the countdown, so the next attempt waits for it.
        if (d.ConnectCountdown == -1) {
            Note(i, ConnectionChanged);
            AddToActivityLog(1000 + i, QStringLiteral("Disconnected from ") + d.Connection);
        } else {
            TryConnect(i);
        }
        // With a timeout of 10 and five devices, the countdown reaches 0 ten ticks later. The
        // visit at tick 5 still sees 5 and waits, and the visit at tick 10 tries again.
        d.ConnectCountdown = m_prefs.Integer(QStringLiteral("ConnectionTimeout"));
    });
}

void Engine::TryConnect(int device)
{
    if (InvalidDevice(device) || Devices[device].Connection.isEmpty())
        return;
    TDevice &d = Devices[device];
    ++d.ConnectAttempts;
    AddToActivityLog(device, QStringLiteral("Connecting to ") + d.Connection +
                                 QStringLiteral("... (attempt ") +
                                 QString::number(d.ConnectAttempts) + QStringLiteral(")"));
    // The connection alarm is raised exactly once per run of failures, at attempt
    // ConnectionAttempts + 1 (the fourth when the setting is 3). A successful connect resets the
    // count.
    if (d.ConnectAttempts == m_prefs.Integer(QStringLiteral("ConnectionAttempts")) + 1)
        ActivateAlarm(device, AlarmConnection);

    // An entry that is neither TCP nor serial still counts and logs an attempt but never connects.
    const ConnectionEntry entry = ParseConnectionEntry(d.Connection);
    if (entry.kind == ConnectionEntry::Tcp) {
        m_library.SetDevice(d.Handle);
        m_library.ConnectionSetup(DeviceLibrary::Tcp, 0, entry.host, entry.port);
        m_library.Connect();
    } else if (entry.kind == ConnectionEntry::Serial) {
        m_library.SetDevice(d.Handle);
        m_library.ConnectionSetup(DeviceLibrary::Serial, entry.comPort, QString(), entry.speed);
        m_library.Connect();
    }
}

int Engine::InitializeDevice(int device)
{
    const int handle = m_library.AddDevice();
    AddToActivityLog(1000 + device, QStringLiteral("Initializing device ") + Devices[device].Name +
                                        QStringLiteral(" (") + QString::number(device) +
                                        QStringLiteral("), getting handle ") +
                                        QString::number(handle));
    return handle;
}

// SetDevice selects which handle the following Connected call asks about.
bool Engine::DeviceConnected(int device)
{
    if (InvalidDevice(device))
        return false;
    m_library.SetDevice(Devices[device].Handle);
    return m_library.Connected();
}

// Order matters: waiting groups are decoded first, then the modes stop, then the queued file work
// runs, and only then do logs close and links drop.
void Engine::DisconnectAll()
{
    // The groups waiting are decoded into the change logs; stopping files the
    // running modes' logs in the archive, and all file work left is done
    // before the devices' logs close.
    for (int cycle = 0; cycle < ReceiveCycles; ++cycle)
        DecodeWaitingRds(cycle);
    for (int i = 0; i < static_cast<int>(Devices.size()); ++i)
        Stop(i);
    RunWaitingFileWork(FileWorkShare::All);
    for (int i = 0; i < static_cast<int>(Devices.size()); ++i) {
        TDevice &d = Devices[i];
        if (d.ActivityLogOpen)
            CloseDeviceLogFile(d);
        m_library.SetDevice(d.Handle);
        m_library.Disconnect();
    }
}

// A warning for a handle no device holds is dropped. Otherwise at most the lines the per-device
// throttle allows reach the activity log.
void Engine::OnLinkWarning(int handle, const QString &text)
{
    for (int i = 0; i < static_cast<int>(Devices.size()); ++i) {
        if (Devices[i].Handle == handle) {
            if (m_linkWarnings.Allow(i, m_clock.utcMilliseconds()))
                AddToActivityLog(i, text);
            return;
        }
    }
}

} // namespace vantor
