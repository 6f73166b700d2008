// The clock of the plug-in's periods (discovery, subscription renewal,
// monitoring passes). The real clock waits a second, ended at once by the
// shutdown; tests set one of their own so that periods of minutes pass at
// once.
#pragma once

namespace xdi {

class PeriodClock {
public:
    virtual ~PeriodClock() = default;
    // Waits one second of the periods; true when the shutdown ended it.
    virtual bool WaitSecond() = 0;
};

PeriodClock& Clock();
// Replaces the clock; null restores the real one. Not while threads run.
void SetClock(PeriodClock* clock);

} // namespace xdi
