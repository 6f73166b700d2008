// The router's periodic announcement of the networks it reaches.
#pragma once

namespace nl {

// I-Am-Router-To-Network, then Who-Is-Router-To-Network, on every usable
// port; re-armed every Router_Broadcast_Period seconds unless that is 0.
void router_broadcast();
void stop_router_broadcast();

} // namespace nl
