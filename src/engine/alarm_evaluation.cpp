// Compares one receive tick's readings of a device with the alarm set in
// force and decides, per alarm kind, whether it is pending, becomes active or
// clears.
#include "engine.h"

#include <cmath>

namespace vantor {

// Judges nothing while the device has no handle, has been silent more than 30 seconds, is not
// connected, is inside its ignore window, or lacks an active station or alarm set.
void Engine::EvaluateAlarms(int device, const TAlarmReadings &r, TDateTime now)
{
    if (InvalidDevice(device))
        return;
    TDevice &d = Devices[device];
    if (d.Handle < 0 || d.SilentSeconds > 30 || !DeviceConnected(device) || now < d.IgnoreUntil ||
        !d.StationActive || !d.AlarmSetActive)
        return;
    const TAlarmSet &set = d.AlarmSet;

    // A disabled kind has its pending state cleared on every tick. An enabled kind goes through
    // HandleAlarm.
    auto evaluate = [&](int kind, bool present, bool condition) {
        if (!set.Basic[kind].Enabled)
            InitializeAlarmVars(d, kind);
        else
            HandleAlarm(device, kind, condition, present, now);
    };

    // Readings start at -10, so a reading above -1 means the tick filled it in.
    evaluate(AlarmSilence, r.AVE > -1.0f, r.AVE < set.SD_Minimum);
    // The quality limit is offset by two: with SQ_SignalQuality 1, any quality below 3 meets the
    // condition.
    evaluate(AlarmSignalQuality, r.Quality > -1, r.Quality < set.SQ_SignalQuality + 2);

    // With IgnoreValues set in measuring mode, a tick whose "Signal Quality" text lacks '5' (or
    // '4', when QualityValue is nonzero) stops here. Silence and signal quality above are still
    // judged, but no kind below is.
    if (m_prefs.Flag(QStringLiteral("IgnoreValues")) && MeasuringMode(device)) {
        const QString quality = GetLastData(device, QStringLiteral("Signal Quality"));
        const bool good =
            m_prefs.Integer(QStringLiteral("QualityValue")) == 0
                ? quality.contains(QLatin1Char('5'))
                : quality.contains(QLatin1Char('5')) || quality.contains(QLatin1Char('4'));
        if (!good)
            return;
    }

    const QString stationPi = d.Station.PI.toUpper();
    // The PI is judged only when the reading has four characters other than "----". It is a
    // mismatch when the upper-cased station PI does not contain it.
    evaluate(AlarmPiMismatch,
             r.PI.size() == 4 && r.PI != QLatin1String("----") && stationPi.size() >= 4,
             !stationPi.contains(r.PI));
    evaluate(AlarmTimeError, r.TimeError >= 0, r.TimeError > set.TM_MaxError);

    const bool overPresent =
        r.MaxHold > -1.0f && (HasLastData(device, QStringLiteral("Histogram Max at")) ||
                              HasLastData(device, QStringLiteral("AVE")));
    // Overmodulation needs MaxHold above its limit, and also either the "Histogram Max at" or the
    // "AVE" recent data above their own limits.
    const bool overmodulated =
        r.MaxHold > set.OM_MaxHoldLimit &&
        (GetLastDataInt(device, QStringLiteral("Histogram Max at")) > set.OM_MaxAtLimit ||
         GetLastDataInt(device, QStringLiteral("AVE")) > set.OM_AveLimit);
    evaluate(AlarmOvermodulation, overPresent, overmodulated);

    evaluate(AlarmPilot, r.Pilot > -1.0f, r.Pilot < set.PL_Minimum || r.Pilot > set.PL_Maximum);
    evaluate(AlarmModulationPower, r.Pm > -1.0f, r.Pm > set.PM_Maximum);
    evaluate(AlarmRfLevel, r.Level > -1, r.Level < set.RF_Minimum);
    evaluate(AlarmRdsLevel, r.RdsLevel > -1.0f,
             r.RdsLevel < set.RL_Minimum || r.RdsLevel > set.RL_Maximum);
    if (r.RdsDecoded)
        EvaluateRdsAlarms(device, now);
}

// An absent reading leaves the kind's state as it is. A clear condition deactivates the kind and
// resets it. A present condition starts the timer once, and the kind activates after Duration
// seconds: with Duration 60 and a start at 12:00:00, activation comes at the first tick more than
// 60 seconds later.
void Engine::HandleAlarm(int device, int kind, bool condition, bool present, TDateTime now)
{
    if (InvalidDevice(device) || InvalidAlarmKind(kind) || !present)
        return;
    TDevice &d = Devices[device];
    if (!condition) {
        DeactivateAlarm(device, kind);
        InitializeAlarmVars(d, kind);
        return;
    }
    // A start of 0 means no pending start.
    if (d.AlarmStart[kind] == 0)
        d.AlarmStart[kind] = now;
    if (d.AlarmActive[kind])
        return;
    if (SecondsBetween(d.AlarmStart[kind], now) > d.AlarmSet.Basic[kind].Duration)
        ActivateAlarm(device, kind);
}

} // namespace vantor
