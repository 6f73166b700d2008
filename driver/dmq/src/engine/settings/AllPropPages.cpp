/*
 * Defines the shared settings object and starts both history bounds at the current time.
 */
#include "AllPropPages.h"

AllPropPages allPropPages;

AllPropPages::AllPropPages() {
    time_t now = time(nullptr);
    history.start.date = history.start.timeOfDay = now;
    history.end.date = history.end.timeOfDay = now;
}
