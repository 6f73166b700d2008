// SubscribeCOV served from the sample's subscription table (hook 10), and
// the change-of-value notifications the table makes due.
#pragma once

#include "cov_subscriptions.h"

namespace sample {

// Installs the hook; the table must outlive the library's start.
bool InstallCovHook(CovSubscriptions* table);

// Sends every notification that is due by now with the library's senders.
// Runs on the sample's main thread: a confirmed notification waits for its
// answer, and no request of the receive threads waits for this thread.
void SendDueNotifications(CovSubscriptions& table, Clock::time_point now);

} // namespace sample
