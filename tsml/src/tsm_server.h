// Inside the server transaction machine: the records of a user's pool, the
// transactions requests are matched against, and the messages to the
// application.
#pragma once

#include <cstdint>

#include "tsm_machine.h"

struct TSML_USER;

// A record from the user's pool, allocated with a new identifier and the
// user's defaults; null when the pool is empty.
TSML_TSM* ServerTake(TSML_USER* user);
// Makes a confirmed request's transaction findable by its requester and
// invoke ID (its path and invoke ID set); ServerFree and ServerUnindex undo it.
void ServerIndex(TSML_TSM* tsm);
void ServerUnindex(TSML_TSM* tsm);
// Ends the transaction: timer stopped, data freed, IDLE. A record the
// application does not hold goes back to the pool; a delivered one waits for
// the application's release.
void ServerFree(TSML_TSM* tsm);
// The application released the record: back to the pool.
void ServerRelease(TSML_TSM* tsm);
// The transaction of the user on this path with this invoke ID that is still
// running (a record that only waits for its release is not); null when none.
TSML_TSM* ServerFind(TSML_USER* user, const APDU_PATH& path, uint8_t invoke_id);

// Hands a request (0x0700 confirmed, 0x0701 unconfirmed; msg: the request
// behind a message head, null when it could not be allocated) to the
// application, which then holds the record.
void ServerDeliver(TSML_TSM* tsm, uint16_t code, void* msg);
// Tells the application that its transaction was aborted (0x0600) and ends
// it.
void ServerAbortToApp(TSML_TSM* tsm, uint8_t reason);

// The share of a user's server transactions that one requester (address and
// port on one port of the service) may hold at once, in percent of the
// user's records (never fewer than four); Tsml\Max_Requester_Share.
constexpr uint32_t kServerRequesterShareDefault = 25;
void ServerSetRequesterShare(uint32_t percent);
// The share all requesters of one host (on B/IP an IP address, whatever its
// UDP ports; a routed requester is a host of its own) may hold at once, in
// percent of the user's records, never less than a requester's;
// Tsml\Max_Host_Share.
constexpr uint32_t kServerHostShareDefault = 50;
void ServerSetHostShare(uint32_t percent);
// Counts a running transaction against its requester and its host
// (ServerIndex), and gives it back (ServerUnindex, once per ServerIndex).
void ServerRequesterHolds(const TSML_TSM* tsm);
void ServerRequesterLets(const TSML_TSM* tsm);
// True (and logged, rate-limited) when the requester of the path, or its
// host, holds its share of the user's server transactions already.
bool ServerRequesterFull(const TSML_USER* user, const APDU_PATH& path);
