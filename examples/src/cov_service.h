// SubscribeCOV served from the sample's subscription table (hook 10), and
// the change-of-value notifications the table makes due.
#pragma once

#include "cov_notifier.h"
#include "cov_subscriptions.h"

namespace sample {

// Installs the hook; the table and the notifier must outlive the library.
bool InstallCovHook(CovSubscriptions* table, CovNotifier* notifier);

// Sends every notification that is due by now with the library's senders,
// on the sample's main thread. A confirmed notification is only started:
// its answer comes to the notifier, and a subscriber whose slots are all
// taken gets its changes once one is free.
void SendDueNotifications(CovSubscriptions& table, CovNotifier& notifier, Clock::time_point now);

} // namespace sample
