// The end of the link for every transaction: nothing awaits the service any
// more, and whoever waits for a confirmation gets one that says so.
#include "link.h"
#include "link_ops.h"

namespace {

using apil::ClientTsm;
using apil::Link;
using apil::ServerTsm;

// Termination code of a transaction whose link went away.
constexpr uint32_t kTermNoLink = 80;

void lose_client(Link& l, ClientTsm& t) {
    switch (t.state) {
    case apil::CLI_SENT:
    case apil::CLI_TAKEN_ABORTING:
        t.state = apil::CLI_OPEN;
        break;
    case apil::CLI_AWAITING:
    case apil::CLI_ABORT_SENT:
        t.state = apil::CLI_CONFIRMED;
        t.term_code = kTermNoLink;
        apil::wake_client(l, t, t.priority);
        break;
    case apil::CLI_CONFIRMED_ABORTING:
        t.state = apil::CLI_CONFIRMED_ABORTED;
        break;
    case apil::CLI_CLOSE_ABORTING:
        apil::free_cli(l, t);
        break;
    case apil::CLI_UNCONF_SENT:
        t.state = apil::CLI_UNCONF_OPEN;
        break;
    }
}

void lose_server(ServerTsm& t) {
    if (t.state == apil::SRV_ANSWER_SENT)
        t.state = apil::SRV_HANDLING;
    else if (t.state == apil::SRV_RELEASE_SENT || t.state == apil::SRV_UNCONF_RELEASE_SENT)
        apil::free_srv(t);
}

} // namespace

namespace apil {

void link_loss(Link& l) {
    {
        Locked lock(l.cli_lock);
        for (uint32_t i = 0; i < l.num_cli; ++i)
            lose_client(l, l.cli[i]);
    }
    Locked lock(l.srv_lock);
    for (uint32_t i = 0; i < l.num_srv; ++i)
        lose_server(l.srv[i]);
}

} // namespace apil

extern "C" PLX_EXPORT BOOLEAN TlLinkLost(void) {
    std::shared_ptr<Link> link = apil::live_link();
    return link != nullptr && link->lost ? TRUE : FALSE;
}
