// The alarm, event and COV service records: initialisers, presence, the
// transition-indexed parts of event summaries and the enrollment filter copy.
#include <gtest/gtest.h>

#include <cstring>

#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Instance 5 differs from the device instances used below, so a mix-up of the two identifiers
// would show.
const PELORIX_OBJECT_ID kObject{0, 5};

TEST(COVPInfo, IsASubscriptionWhileFlagOrLifetimeIsPresent) {
    const PELORIX_PROP_REFERENCE monitored{85, -1};
    auto rec = filled<PELORIX_COVP_INFO>();
    EXPECT_FALSE(PelorixInitCOVPCancellation(&rec, 1, &kObject, nullptr));
    // The entire record must still hold its fill pattern, which means that the arguments are
    // checked before the first write. The other unchanged checks in these tests ask for the same.
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitCOVPCancellation(&rec, 1, &kObject, &monitored));
    EXPECT_EQ(PelorixIsCOVPInfoSubscription(&rec), 0);
    EXPECT_EQ(PelorixGetCOVPInfoLifetime(&rec), 0u);
    EXPECT_EQ(PelorixGetCOVPInfoIncrement(&rec), 0.0);
    // The lifetime alone is enough to turn a cancellation into a subscription. Its presence reader
    // returns the mask bit, 2, and not 1.
    EXPECT_TRUE(PelorixSetCOVPInfoLifetime(&rec, 60));
    EXPECT_EQ(PelorixIsCOVPInfoSubscription(&rec), 1);
    EXPECT_EQ(PelorixIsCOVPInfoLifetimePresent(&rec), 2);

    EXPECT_TRUE(PelorixInitCOVPSubscription(&rec, 1, &kObject, 1, 300, &monitored));
    // 3 is the lifetime bit 2 plus bit 1 for the notification flag. The increment has a bit of its
    // own, which stays clear.
    EXPECT_EQ(rec.Mask, 3u);
    EXPECT_EQ(PelorixIsCOVPInfoIncrementPresent(&rec), 0);
    EXPECT_EQ(PelorixIsCOVPInfoSubscription(nullptr), 0);
}

TEST(COVContext, CancellationKeepsFlagAndLifetime) {
    auto rec = filled<PELORIX_COV_CONTEXT>();
    EXPECT_TRUE(PelorixInitCOVSubscription(&rec, 7, &kObject, 1, 120));
    EXPECT_EQ(PelorixIsCOVContextSubscription(&rec), 1);
    // Reuses the record of the subscription. The process changes from 7 to 8, but flag 1 and
    // lifetime 120 stay and their getters still return them. Callers must ask whether it is a
    // subscription before they trust either value.
    EXPECT_TRUE(PelorixInitCOVCancellation(&rec, 8, &kObject));
    EXPECT_EQ(PelorixIsCOVContextSubscription(&rec), 0);
    EXPECT_EQ(PelorixGetCOVContextProcessID(&rec), 8u);
    EXPECT_EQ(PelorixGetCOVContextNotifType(&rec), 1);
    EXPECT_EQ(PelorixGetCOVContextLifetime(&rec), 120u);
    EXPECT_FALSE(PelorixInitCOVCancellation(&rec, 8, nullptr));
}

TEST(COVRecords, SubscriptionAndNotificationTakeTheirParts) {
    PELORIX_RECIP_PROCESS recipient{};
    const PELORIX_OBJ_PROP_REFERENCE monitored{kObject, 85, -1};
    auto subs = filled<PELORIX_COV_SUBS>();
    EXPECT_FALSE(PelorixInitCOVSubs(&subs, &recipient, nullptr, 1, 10));
    EXPECT_TRUE(unchanged(subs));
    EXPECT_TRUE(PelorixInitCOVSubs(&subs, &recipient, &monitored, 1, 10));
    // The increment starts absent and reads as 0.0; setting it also marks it present, so no
    // separate step is needed.
    EXPECT_EQ(PelorixIsCOVSubsIncrementPresent(&subs), 0);
    EXPECT_EQ(PelorixGetCOVSubsIncrement(&subs), 0.0);
    EXPECT_TRUE(PelorixSetCOVSubsIncrement(&subs, 0.5));
    EXPECT_EQ(PelorixIsCOVSubsIncrementPresent(&subs), 1);

    PELORIX_PROPERTY_VALUE values[2]{};
    const PELORIX_OBJECT_ID device{8, 9};
    auto notif = filled<PELORIX_COV_NOTIF>();
    EXPECT_FALSE(PelorixInitCOVNotification(&notif, 1, nullptr, &kObject, 60, values, 2));
    EXPECT_TRUE(PelorixInitCOVNotification(&notif, 1, &device, &kObject, 60, values, 2));
    // The same address comes back, so the notification refers to the caller's array, which has to
    // outlive it.
    EXPECT_EQ(PelorixGetCOVNotifValuesPtr(&notif), values);
    EXPECT_EQ(PelorixGetCOVNotifValuesCount(&notif), 2u);
    EXPECT_EQ(PelorixGetCOVNotifDeviceIDPtr(&notif)->InstNum, 9u);
}

TEST(EventSummary, TransitionsIndexStampsAndPriorities) {
    PELORIX_BIT_STRING acked{};
    PelorixInitBitString(&acked, 3);
    PELORIX_TIME_STAMP stamps[3]{};
    // Numbers the stamps 100, 101 and 102, so that a stamp read back tells which slot it came
    // from.
    for (DWORD i = 0; i < 3; ++i)
        PelorixInitTimeStampSeqNumber(&stamps[i], 100 + i);
    const DWORD priorities[3] = {10, 20, 30};
    auto rec = filled<PELORIX_EVENT_SUMM>();
    EXPECT_FALSE(PelorixInitEventSumm(&rec, &kObject, 1, &acked, nullptr, 0, &acked, priorities));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitEventSumm(&rec, &kObject, 1, &acked, stamps, 0, &acked, priorities));

    // Pins the record layout: stamp 2 must begin 64 bytes in. Adding or resizing a field in front
    // of it would break this.
    EXPECT_EQ(octets(PelorixGetEventSummStampPtr(&rec, 2)), octets(&rec) + 64);
    EXPECT_EQ(PelorixGetTimeStampSeqNumber(PelorixGetEventSummStampPtr(&rec, 2)), 102u);
    EXPECT_EQ(PelorixGetEventSummStampPtr(&rec, 3), nullptr);
    DWORD at105;
    // Offset 105 is not a multiple of four, so the priority is fetched with memcpy and not through
    // a DWORD pointer. It is priority 1, hence the expected 20.
    std::memcpy(&at105, octets(&rec) + 105, 4);
    EXPECT_EQ(at105, 20u);
    EXPECT_EQ(PelorixGetEventSummPriority(&rec, 1), 20u);
    // There are three transitions, 0 to 2. Index 3 reads as all ones, since 0 could pass for a
    // real priority.
    EXPECT_EQ(PelorixGetEventSummPriority(&rec, 3), 0xFFFFFFFFu);

    // Keeps a full copy so that the two refused setters can be shown to leave every byte alone,
    // and not just the slot they were aimed at.
    const auto before = rec;
    EXPECT_FALSE(PelorixSetEventSummPriority(&rec, 3, 1));
    EXPECT_FALSE(PelorixCopyEventSummStamp(&rec, 3, &stamps[0]));
    EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof(rec)));
    // Slot 0 held 100; after stamp 2 of the source array is copied in, it must read 102.
    EXPECT_TRUE(PelorixCopyEventSummStamp(&rec, 0, &stamps[2]));
    EXPECT_EQ(PelorixGetTimeStampSeqNumber(PelorixGetEventSummStampPtr(&rec, 0)), 102u);

    // Both bit strings were initialised from the same variable. Setting bit 1 of the acknowledged
    // one must not show in the enable one, which proves that the record holds two separate copies.
    EXPECT_TRUE(PelorixSetEventSummAckedTransBit(&rec, 1, TRUE));
    EXPECT_TRUE(PelorixTestEventSummAckedTransBit(&rec, 1));
    EXPECT_FALSE(PelorixTestEventSummEnableBit(&rec, 1));
    // The bit strings were made with three bits, so bit 3 is refused.
    EXPECT_FALSE(PelorixSetEventSummEnableBit(&rec, 3, TRUE));
}

TEST(EventInfoAck, CountsFollowTheSelector) {
    PELORIX_EVENT_SUMM summaries[5]{};
    auto rec = filled<PELORIX_EVENT_INFO_ACK>();
    EXPECT_TRUE(PelorixInitEventInfoAck(&rec, summaries, 5));
    EXPECT_EQ(rec.MoreFlag, 0);
    // The actual count may be larger than the number of summaries held. Selector 1 then reads 8,
    // selectors 0 and 2 still give the 5 from the initialiser, and an unknown selector such as 3
    // gives 0.
    EXPECT_TRUE(PelorixSetEventInfoAckActualCount(&rec, 8));
    EXPECT_EQ(PelorixGetEventInfoAckCount(&rec, 0), 5);
    EXPECT_EQ(PelorixGetEventInfoAckCount(&rec, 1), 8);
    EXPECT_EQ(PelorixGetEventInfoAckCount(&rec, 2), 5);
    EXPECT_EQ(PelorixGetEventInfoAckCount(&rec, 3), 0);
    EXPECT_EQ(PelorixGetEventInfoAckSummaryPtr(&rec, 4), &summaries[4]);
    // Access is bounded by the 5 summaries in the array and not by the actual count: index 5 is
    // below 8 but still gives null.
    EXPECT_EQ(PelorixGetEventInfoAckSummaryPtr(&rec, 5), nullptr);
    EXPECT_TRUE(PelorixInitEventInfoAckNoBuffer(&rec));
    EXPECT_EQ(rec.Summary, nullptr);
    // The form without a buffer also resets the actual count, which was 8 just before.
    EXPECT_EQ(PelorixGetEventInfoAckCount(&rec, 1), 0);
}

TEST(EnrollmentFilter, AbsentFiltersReadAsAbsent) {
    auto rec = filled<PELORIX_ENRL_FILTER>();
    EXPECT_TRUE(PelorixInitEnrlFilter(&rec, 2));
    // Each absent filter has its own answer: all ones for the event type, 0 for the minimum
    // priority and null for the recipient. The fill bytes underneath must not come through.
    EXPECT_EQ(PelorixGetEnrlFilterEventType(&rec), 0xFFFFFFFFu);
    EXPECT_EQ(PelorixGetEnrlFilterMinPriority(&rec), 0);
    EXPECT_EQ(PelorixGetEnrlFilterRecipientPtr(&rec), nullptr);
    EXPECT_TRUE(PelorixSetEnrlFilterPriority(&rec, 3, 9));
    // One mask bit covers the minimum and the maximum together, and setting them must not switch
    // on another filter.
    EXPECT_EQ(PelorixGetEnrlFilterMask(&rec), PELORIX_ENRL_PRIORITY);
    EXPECT_EQ(PelorixGetEnrlFilterMaxPriority(&rec), 9);
    EXPECT_FALSE(PelorixSetEnrlFilterPriority(nullptr, 3, 9));
}

TEST(EnrollmentFilter, CopyLeavesAnAbsentRecipientAlone) {
    auto src = filled<PELORIX_ENRL_FILTER>();
    PelorixInitEnrlFilter(&src, 1);
    PelorixSetEnrlFilterNotClass(&src, 4);
    // The two recipients get different bytes, 0x11 and 0x22, so the destination shows whether its
    // recipient was overwritten. The source bytes are set directly, which leaves its recipient
    // marked absent.
    std::memset(&src.Recipient, 0x11, sizeof(src.Recipient));
    PELORIX_ENRL_FILTER dst{};
    std::memset(&dst.Recipient, 0x22, sizeof(dst.Recipient));
    EXPECT_TRUE(PelorixCopyEnrlFilter(&dst, &src));
    EXPECT_EQ(PelorixGetEnrlFilterNotClass(&dst), 4u);
    // The present notification class was copied, but the absent recipient was skipped, so the
    // destination keeps its old bytes. They are not cleared either.
    EXPECT_EQ(octets(&dst.Recipient)[0], 0x22);

    PELORIX_RECIP_PROCESS recipient{};
    std::memset(&recipient, 0x33, sizeof(recipient));
    // Copying a recipient into the source also marks it present, so the next copy of the filter
    // carries the 0x33 bytes across.
    PelorixCopyEnrlFilterRecipient(&src, &recipient);
    EXPECT_TRUE(PelorixCopyEnrlFilter(&dst, &src));
    EXPECT_EQ(octets(&dst.Recipient)[0], 0x33);
    EXPECT_FALSE(PelorixCopyEnrlFilter(&dst, nullptr));
}

TEST(EnrollmentSummary, NotificationClassOnlyWithItsFlag) {
    auto rec = filled<PELORIX_ENRL_SUMMARY>();
    EXPECT_TRUE(PelorixInitEnrlSummary(&rec, &kObject, 5, 1, 100));
    EXPECT_EQ(PelorixEnrlSummaryContainsNotClass(&rec), 0);
    // Without the flag the class reads as all ones, not as the bytes in the field. The setter
    // below stores 3 and sets the flag in one step.
    EXPECT_EQ(PelorixGetEnrlSummaryNotClass(&rec), 0xFFFFFFFFu);
    EXPECT_TRUE(PelorixSetEnrlSummaryNotClass(&rec, 3));
    EXPECT_EQ(PelorixGetEnrlSummaryNotClass(&rec), 3u);
    EXPECT_EQ(PelorixGetEnrlSummaryPriority(&rec), 100);
}

TEST(EventNotification, StartsWithoutTextOrConditionalPart) {
    PELORIX_TIME_STAMP stamp{};
    PelorixInitTimeStampSeqNumber(&stamp, 1);
    PELORIX_EN_MANDATORY mandatory{};
    EXPECT_TRUE(PelorixInitENMandatory(&mandatory, 1, &stamp, 4, 100, 5, 0));
    EXPECT_EQ(PelorixGetENMandatoryPriority(&mandatory), 100);

    const PELORIX_OBJECT_ID device{8, 1};
    auto rec = filled<PELORIX_EVENT_INFO>();
    EXPECT_FALSE(PelorixInitEventInfo(&rec, &device, &kObject, nullptr));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitEventInfo(&rec, &device, &kObject, &mandatory));
    // No text is reported as -1 because 0 is already a character set, as the acknowledgement test
    // below shows.
    EXPECT_EQ(PelorixGetEventInfoMessageTextType(&rec), -1);
    EXPECT_EQ(PelorixGetEventInfoMessageTextPtr(&rec), nullptr);
    EXPECT_EQ(PelorixGetEventInfoCondParamsPtr(&rec), nullptr);
    // The mandatory part is held by pointer, so it has to live as long as the event record.
    EXPECT_EQ(PelorixGetEventInfoMandParamsPtr(&rec), &mandatory);
    EXPECT_TRUE(PelorixCloneEventInfoMessageTextUCS2(&rec, u"alarm"));
    EXPECT_EQ(PelorixGetEventInfoMessageTextType(&rec), 4);

    PELORIX_BIT_STRING flags{};
    PelorixInitBitString(&flags, 4);
    PELORIX_NOTIFICATION_PARAMETER values{};
    PELORIX_EN_COND cond{};
    // The conditional part needs its values. They are initialised next, and the 2.0 given there
    // must come back through the pointer that the conditional part returns.
    EXPECT_FALSE(PelorixInitENCond(&cond, 1, 0, 2, nullptr));
    PelorixInitNPCOVIncrement(&values, 2.0, &flags);
    EXPECT_TRUE(PelorixInitENCond(&cond, 1, 0, 2, &values));
    EXPECT_EQ(PelorixGetNPPropIncrement(PelorixGetENCondValuesPtr(&cond)), 2.0);
}

TEST(AckAlarm, StartsWithTheANSICharacterSet) {
    PELORIX_TIME_STAMP stamp{};
    PelorixInitTimeStampSeqNumber(&stamp, 1);
    auto rec = filled<PELORIX_ACK_ALARM>();
    EXPECT_FALSE(PelorixInitAckAlarm(&rec, 1, &kObject, 2, &stamp, "op", nullptr));
    // Two stamps are needed. The first is given here, yet the missing second one is enough to
    // refuse the call with nothing written.
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitAckAlarm(&rec, 1, &kObject, 2, &stamp, "op", &stamp));
    EXPECT_EQ(PelorixGetAckAlarmParamNameType(&rec), 0u);
    EXPECT_STREQ(PelorixGetAckAlarmAckSourcePtr(&rec), "op");
    EXPECT_TRUE(PelorixCloneAckAlarmAckSourceUCS4(&rec, U"op"));
    EXPECT_EQ(PelorixGetAckAlarmParamNameType(&rec), 3u);
    // The plain setter replaces the text but does not touch the character set, so the 3 left by
    // the UCS4 call stays. Only the initialiser brings it back to 0 in this test.
    EXPECT_TRUE(PelorixCloneAckAlarmAckSource(&rec, "x"));
    EXPECT_EQ(PelorixGetAckAlarmParamNameType(&rec), 3u);
}

TEST(LifeSafetyOperation, ObjectIsOptionalSourceIsNot) {
    auto rec = filled<PELORIX_LSI>();
    // The source text is required even when an object is given. The next call shows the reverse,
    // where a null object is accepted and recorded as absent.
    EXPECT_FALSE(PelorixInitLSI(&rec, 1, nullptr, 2, &kObject));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitLSI(&rec, 1, "panel", 2, nullptr));
    EXPECT_EQ(rec.ObjectIDPresent, 0u);
    EXPECT_EQ(PelorixGetLSICharacterSet(&rec), 0u);
    // The value read back is the fourth argument, the requested operation.
    EXPECT_EQ(PelorixGetRequest(&rec), 2u);
    EXPECT_TRUE(PelorixInitLSI(&rec, 1, "panel", 2, &kObject));
    EXPECT_EQ(rec.ObjectIDPresent, 1u);
    EXPECT_EQ(PelorixGetLSIObjectIDPtr(&rec)->InstNum, 5u);
    rec.ObjectIDPresent = 0;
    // Copying an identifier does not set the presence mark: it was cleared by hand above and must
    // still be 0. In this test only the initialiser sets it.
    EXPECT_TRUE(PelorixCopyLSIObjectID(&rec, &kObject));
    EXPECT_EQ(rec.ObjectIDPresent, 0u);
}

} // namespace
