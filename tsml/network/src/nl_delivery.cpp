// The delivery queue. A global broadcast is queued once without a port and
// handed to every port that has applications when it is delivered.
#include "nl_delivery.h"

namespace nl {
namespace {

// Passes on one PDU reference: to the receiver, or back to the pool of PDUs here when there is
// none.
void give(const NL_DATA_UNIT& unit) {
    if (g_nl.receiver == nullptr) {
        count_drop(NL_DROP_NO_APPLICATION);
        PDUDereference(unit.pdu);
        return;
    }
    g_nl.receiver(&unit, g_nl.receiver_context);
}

// Takes the unit by value so that it can fill in the network number. remote stays 0, so the
// receiver still sees a local source but learns which network it is on.
void deliver_to_port(NL_DATA_UNIT unit) {
    if (unit.source.remote == 0)
        unit.source.net = unit.port->net;
    give(unit);
}

// Each port gets a PDU of its own (the last one the unit's), so what one
// receiver does with its PDU never shows in another's.
void deliver_global(const NL_DATA_UNIT& unit) {
    // The last port has to be known beforehand: it gets the original PDU, and the clones for the
    // others must be made before that reference is given away.
    NL_PORT* last = nullptr;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (p->up && p->apps > 0)
            last = p;
    }
    if (last == nullptr) {
        count_drop(NL_DROP_NO_APPLICATION);
        PDUDereference(unit.pdu);
        return;
    }
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p)) {
        if (!p->up || p->apps == 0)
            continue;
        NL_DATA_UNIT copy = unit;
        copy.port = p;
        // The source is rewritten as each port sees it: for a source on network 5, the port of
        // network 5 gets remote 0 and net 0, while the port of network 7 gets remote 1 and net 5.
        if (copy.source.net == p->net) {
            copy.source.remote = 0;
            copy.source.net = 0;
        } else {
            copy.source.remote = 1;
        }
        if (p != last) {
            copy.pdu = PDUClone(unit.pdu);
            if (copy.pdu == PDU_NO_HANDLE) {
                count_drop(NL_DROP_NO_PDU);
                continue;
            }
        }
        give(copy);
        // unit.pdu is gone now. The receiver may have opened a later port during the call, and
        // going on would clone a PDU no longer held here.
        if (p == last)
            break;
    }
}

} // namespace

bool queue_unit(const NL_DATA_UNIT& unit) {
    auto* item = static_cast<NL_DATA_UNIT*>(PoolAndListAlloc(&g_nl.delivery, nullptr));
    if (item == nullptr) {
        count_drop(NL_DROP_QUEUE_FULL);
        PDUDereference(unit.pdu);
        return false;
    }
    *item = unit;
    NL_DATA_UNIT* ref = nullptr;
    // The strict comparison keeps equals in order: a new 1 in the queue 3, 1, 0 goes in before the
    // 0. Priority 0 can overtake nothing and skips the search.
    if (unit.priority != 0) {
        auto* it = static_cast<NL_DATA_UNIT*>(PoolAndListGetFirst(&g_nl.delivery));
        for (; it != nullptr;
             it = static_cast<NL_DATA_UNIT*>(PoolAndListGetNext(&g_nl.delivery, it))) {
            if (it->priority < unit.priority) {
                ref = it;
                break;
            }
        }
    }
    if (ref != nullptr)
        PoolAndListInsertBefore(&g_nl.delivery, ref, item);
    else
        PoolAndListAddLast(&g_nl.delivery, item);
    if (g_nl.wakeup != nullptr && !g_nl.processing)
        g_nl.wakeup();
    return true;
}

void deliver_queue() {
    for (;;) {
        auto* item = static_cast<NL_DATA_UNIT*>(PoolAndListRemoveFirst(&g_nl.delivery));
        if (item == nullptr)
            return;
        // The record is copied and its slot freed before delivery, because the receiver may call
        // NlTransmit, which can queue a unit again. The loop picks up such units too.
        const NL_DATA_UNIT unit = *item;
        PoolAndListFree(&g_nl.delivery, item);
        if (unit.port != nullptr)
            deliver_to_port(unit);
        else
            deliver_global(unit);
    }
}

void purge_queue() {
    for (;;) {
        auto* item = static_cast<NL_DATA_UNIT*>(PoolAndListRemoveFirst(&g_nl.delivery));
        if (item == nullptr)
            return;
        PDUDereference(item->pdu);
        PoolAndListFree(&g_nl.delivery, item);
    }
}

} // namespace nl
