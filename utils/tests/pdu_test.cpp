// The PDU pool: allocation limits and the exhausted log line, header room,
// sizes, reference counts, copy on write and header locks.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "util_pdu.h"
#include "utils_fixture.h"

namespace {

// Few enough that a test can use up the pool by hand. The thread test also relies on this number.
constexpr uint32_t kCount = 4;
// Header room and data share these octets: 20 octets of header room leave 80 for data.
constexpr uint32_t kSize = 100; // S
// The tests count this exact text in the log, so it has to change together with the message.
const std::string kExhausted = "PDU Manager: PDU pool exhausted, allocation failed";

// Gives every test a new pool with one user and closes it afterwards. A test that closes the pool
// itself has to make another before it ends, or the close in TearDown fails.
class Pdu : public utilstest::StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        ASSERT_TRUE(PDUFirstInit(kCount, kSize));
    }
    void TearDown() override {
        EXPECT_TRUE(PDUClose());
        StackTest::TearDown();
    }
    size_t exhausted_lines() const {
        // Counts over the whole log so far, so the numbers a test expects add up from one step to
        // the next.
        return utilstest::occurrences(utilstest::slurp(log()), kExhausted);
    }
    // A PDU holding the text, with room in front.
    PDU_HANDLE with_text(const std::string& text, int32_t header_space = 20) {
        // The caller gets the one reference and has to drop it. The text must fit behind the
        // header room, so with the default room it may have up to 80 octets.
        PDU_HANDLE h = PDUAlloc(header_space);
        EXPECT_NE(h, PDU_NO_HANDLE);
        EXPECT_TRUE(PDUSetDataSize(h, static_cast<uint32_t>(text.size())));
        std::memcpy(PDUGetDataPtr(h), text.data(), text.size());
        return h;
    }
    std::string text_of(PDU_HANDLE h) {
        // Uses the current start and size, so a header that was added shows up in front of the
        // text.
        return std::string(reinterpret_cast<char*>(PDUGetDataPtr(h)),
                           static_cast<size_t>(PDUGetDataSize(h)));
    }
};

TEST_F(Pdu, ASecondPoolIsRefused) {
    EXPECT_FALSE(PDUFirstInit(8, 50));
    EXPECT_EQ(PDUGetCount(), kCount);
}

TEST_F(Pdu, AllHeaderSpaceMeansNoDataUntilAHeaderIsAdded) {
    PDU_HANDLE h = PDUAlloc(PDU_ALL_HEADER_SPACE);
    ASSERT_NE(h, PDU_NO_HANDLE);
    EXPECT_EQ(PDUGetHeaderSpace(h), static_cast<int32_t>(kSize));
    // The data start lies at the very end of the item, so there is no octet to point at and the
    // pointer is null.
    EXPECT_EQ(PDUGetDataSize(h), 0);
    EXPECT_EQ(PDUGetDataSpace(h), 0);
    EXPECT_EQ(PDUGetDataPtr(h), nullptr);
    // A header grows the data towards the front: 6 octets leave the header room, 100 - 6 = 94, and
    // become data.
    uint8_t* p = PDUAddHeader(h, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PDUGetDataPtr(h), p);
    EXPECT_EQ(PDUGetHeaderSpace(h), static_cast<int32_t>(kSize - 6));
    EXPECT_EQ(PDUGetDataSize(h), 6);
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, DataSizeIsBoundedByTheRoomBehindTheHeader) {
    PDU_HANDLE h = PDUAlloc(0);
    ASSERT_NE(h, PDU_NO_HANDLE);
    EXPECT_TRUE(PDUSetDataSize(h, kSize));
    EXPECT_EQ(PDUGetDataSpace(h), 0);
    // A refused size leaves the former one in place, as the next line checks.
    EXPECT_FALSE(PDUSetDataSize(h, kSize + 1));
    EXPECT_EQ(PDUGetDataSize(h), static_cast<int32_t>(kSize));
    EXPECT_TRUE(PDUDereference(h));

    h = PDUAlloc(50);
    ASSERT_NE(h, PDU_NO_HANDLE);
    EXPECT_TRUE(PDUSetDataSize(h, 10));
    // 100 - 50 leaves room for 50 octets, of which 10 are used.
    EXPECT_EQ(PDUGetDataSpace(h), 40);
    // Sizes that would wrap past the room in 32 bits are refused.
    for (uint32_t size : {0xFFFFFFFFu, 0xFFFFFFCEu, 0x80000000u, 51u}) {
        // 0xFFFFFFCE is 2^32 - 50, so adding the 50 octets of header room would give 0 in 32 bits
        // and seem to fit. 51 is the first size past the room.
        EXPECT_FALSE(PDUSetDataSize(h, size)) << size;
        EXPECT_EQ(PDUGetDataSize(h), 10);
    }
    EXPECT_TRUE(PDUSetDataSize(h, 50));
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, HeadersMoveTheDataStartWithoutCopying) {
    PDU_HANDLE h = with_text("payload", 20);
    uint8_t* data = PDUGetDataPtr(h);
    uint8_t* head = PDUAddHeader(h, 3);
    // The start moves down by 3 within the same item, which leaves 20 - 3 = 17 octets of header
    // room.
    ASSERT_EQ(head, data - 3);
    std::memcpy(head, "HDR", 3);
    EXPECT_EQ(text_of(h), "HDRpayload");
    EXPECT_EQ(PDUGetHeaderSpace(h), 17);
    EXPECT_EQ(PDUAddHeader(h, 18), nullptr); // more than the header room
    EXPECT_EQ(PDUGetHeaderSpace(h), 17);
    EXPECT_EQ(PDUAddHeader(h, 0xFFFFFFFF), nullptr);
    // Returns the new data start, which is where the text began. The 3 octets go back to the
    // header room.
    EXPECT_EQ(PDURemoveHeader(h, 3), data);
    EXPECT_EQ(text_of(h), "payload");
    // Removing more than the data changes nothing.
    EXPECT_EQ(PDURemoveHeader(h, 8), nullptr);
    // The text has 7 octets, so 8 above is the first count too large. This one would wrap if it
    // were added to an offset.
    EXPECT_EQ(PDURemoveHeader(h, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(text_of(h), "payload");
    EXPECT_EQ(PDUGetHeaderSpace(h), 20);
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, AFullPoolRefusesAndLogsOncePerRunOfFailures) {
    std::vector<PDU_HANDLE> held;
    for (uint32_t i = 0; i < kCount; ++i) {
        held.push_back(PDUAlloc(0));
        ASSERT_NE(held.back(), PDU_NO_HANDLE);
    }
    EXPECT_EQ(PDUGetFreeCount(), 0u);
    EXPECT_EQ(PDUAlloc(0), PDU_NO_HANDLE);
    EXPECT_EQ(PDUAlloc(0), PDU_NO_HANDLE);
    EXPECT_EQ(PDUAlloc(PDU_ALL_HEADER_SPACE), PDU_NO_HANDLE);
    // Three failures in a row leave a single line, whichever header room was asked for.
    EXPECT_EQ(exhausted_lines(), 1u);
    uint32_t stat[2] = {};
    ASSERT_TRUE(PDUGetStat(stat));
    // The first number counts allocations that succeeded, the second those that failed.
    EXPECT_EQ(stat[0], kCount);
    EXPECT_EQ(stat[1], 3u);

    // After a success the next failure logs again.
    EXPECT_TRUE(PDUDereference(held.back()));
    // This success ends the run of failures, so the next one is logged again.
    held.back() = PDUAlloc(0);
    ASSERT_NE(held.back(), PDU_NO_HANDLE);
    EXPECT_EQ(PDUAlloc(0), PDU_NO_HANDLE);
    EXPECT_EQ(exhausted_lines(), 2u);

    // A failed clone logs every time and counts as a failure; it does not
    // end the run of PDUAlloc failures.
    ASSERT_TRUE(PDUSetDataSize(held[0], 5));
    // The PDU was given data first, because a clone of one without data is refused without a log
    // line or a counted failure.
    EXPECT_EQ(PDUClone(held[0]), PDU_NO_HANDLE);
    EXPECT_EQ(PDUClone(held[0]), PDU_NO_HANDLE);
    EXPECT_EQ(exhausted_lines(), 4u);
    EXPECT_EQ(PDUAlloc(0), PDU_NO_HANDLE);
    EXPECT_EQ(exhausted_lines(), 4u);
    ASSERT_TRUE(PDUGetStat(stat));
    EXPECT_EQ(stat[0], kCount + 1);
    // 3 failures at first, 1 after the success, 2 clones and 1 more allocation make 7. The
    // successes are the first 4 and the one that was repeated.
    EXPECT_EQ(stat[1], 7u);
    for (PDU_HANDLE h : held)
        EXPECT_TRUE(PDUDereference(h));
    EXPECT_EQ(PDUGetFreeCount(), kCount);
}

TEST_F(Pdu, TheItemFreedLongestAgoIsReusedFirst) {
    std::vector<PDU_HANDLE> h;
    for (uint32_t i = 0; i < kCount; ++i)
        h.push_back(PDUAlloc(0));
    // Right after creation the items come in address order.
    for (uint32_t i = 1; i < kCount; ++i)
        EXPECT_GT(h[i], h[i - 1]);
    EXPECT_TRUE(PDUDereference(h[2]));
    EXPECT_TRUE(PDUDereference(h[0]));
    EXPECT_TRUE(PDUDereference(h[3]));
    // Freed items join the end of the queue and are taken from its front, so they come back in the
    // order 2, 0, 3. All four handles in the vector then name items in use again, and one drop
    // each empties the pool.
    EXPECT_EQ(PDUAlloc(0), h[2]);
    EXPECT_EQ(PDUAlloc(0), h[0]);
    EXPECT_EQ(PDUAlloc(0), h[3]);
    for (PDU_HANDLE x : h)
        EXPECT_TRUE(PDUDereference(x));
}

TEST_F(Pdu, ReferencesKeepThePduUntilTheLastIsDropped) {
    PDU_HANDLE h = with_text("x");
    EXPECT_TRUE(PDUReference(h));
    EXPECT_TRUE(PDUDereference(h));
    // The count went from 1 to 2 and back to 1, so the item is still in use.
    EXPECT_EQ(PDUGetFreeCount(), kCount - 1);
    EXPECT_TRUE(PDUDereference(h));
    EXPECT_EQ(PDUGetFreeCount(), kCount);
    // A PDU that is already free is not freed twice.
    EXPECT_FALSE(PDUDereference(h));
    EXPECT_FALSE(PDUReference(h));
    EXPECT_EQ(PDUGetFreeCount(), kCount);
    // Handles that name no item are refused.
    EXPECT_FALSE(PDUDereference(-1));
    EXPECT_FALSE(PDUDereference(3));
    EXPECT_EQ(PDUGetDataPtr(12345678), nullptr);
}

TEST_F(Pdu, CopyOnWriteLeavesTheOtherHolderUnchanged) {
    PDU_HANDLE mine = with_text("shared");
    PDUSetOverflowFlag(mine);
    EXPECT_TRUE(PDUReference(mine));
    PDU_HANDLE theirs = mine;
    // With two holders a copy is made. Its handle is stored in mine, and the reference that mine
    // had on the shared item is given up, so each handle now needs one drop.
    ASSERT_TRUE(PDUMakePrivate(&mine));
    ASSERT_NE(mine, theirs);
    EXPECT_EQ(text_of(mine), "shared");
    EXPECT_EQ(PDUGetHeaderSpace(mine), PDUGetHeaderSpace(theirs));
    EXPECT_EQ(PDUGetOverflowFlag(mine), 1); // flags are copied
    PDUGetDataPtr(mine)[0] = 'S';
    // Writing into the copy's header room must not reach the other item either.
    PDUAddHeader(mine, 2)[0] = 'H';
    EXPECT_EQ(text_of(theirs), "shared");
    // The shared PDU now has one holder: making it private keeps it.
    PDU_HANDLE before = theirs;
    ASSERT_TRUE(PDUMakePrivate(&theirs));
    EXPECT_EQ(theirs, before);
    EXPECT_TRUE(PDUDereference(theirs));
    EXPECT_EQ(PDUGetFreeCount(), kCount - 1); // only the copy is left
    EXPECT_TRUE(PDUDereference(mine));
}

TEST_F(Pdu, CopyOnWriteFailsWhenThePoolIsEmpty) {
    PDU_HANDLE mine = with_text("abc");
    EXPECT_TRUE(PDUReference(mine));
    std::vector<PDU_HANDLE> rest;
    // Takes every item that is left, so that the copy has nowhere to go.
    while (PDUGetFreeCount() > 0)
        rest.push_back(PDUAlloc(0));
    PDU_HANDLE before = mine;
    EXPECT_FALSE(PDUMakePrivate(&mine));
    EXPECT_EQ(mine, before);
    // The failed call kept both the handle and its reference, so both references are still to be
    // dropped here.
    EXPECT_TRUE(PDUDereference(mine));
    EXPECT_TRUE(PDUDereference(mine));
    for (PDU_HANDLE h : rest)
        EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, ASecondHeaderLockGivesACopy) {
    PDU_HANDLE first = with_text("frame");
    EXPECT_TRUE(PDUReference(first));
    PDU_HANDLE second = first;
    // The lock belongs to the item and not to the handle, so after this call second names a locked
    // item too.
    ASSERT_TRUE(PDULockHdr(&first));
    EXPECT_EQ(first, second); // not locked yet: kept
    ASSERT_TRUE(PDULockHdr(&second));
    ASSERT_NE(second, first); // locked by the other holder: a locked copy
    EXPECT_EQ(text_of(second), "frame");
    // The copy took over one of the two references, so two items are in use with one reference
    // each.
    EXPECT_EQ(PDUGetFreeCount(), kCount - 2);
    // Unlocking the first clears only its flag.
    EXPECT_TRUE(PDUUnlockHdr(first));
    // This is a second name for the same reference, not a new one. Since the item is unlocked it
    // is kept, and one drop of first is enough for both.
    PDU_HANDLE again = first;
    ASSERT_TRUE(PDULockHdr(&again));
    EXPECT_EQ(again, first);
    // Locking may replace the handle and give up its reference, so other needs one of its own
    // before the call.
    EXPECT_TRUE(PDUReference(second));
    PDU_HANDLE other = second;
    ASSERT_TRUE(PDULockHdr(&other));
    EXPECT_NE(other, second); // the copy is still locked
    EXPECT_TRUE(PDUDereference(first));
    EXPECT_TRUE(PDUDereference(second));
    EXPECT_TRUE(PDUDereference(other));
    EXPECT_EQ(PDUGetFreeCount(), kCount);
}

TEST_F(Pdu, MakePrivateClearsTheLockOfTheCopy) {
    PDU_HANDLE a = with_text("z");
    ASSERT_TRUE(PDULockHdr(&a));
    EXPECT_TRUE(PDUReference(a));
    PDU_HANDLE b = a;
    ASSERT_TRUE(PDUMakePrivate(&b));
    ASSERT_NE(a, b);
    PDU_HANDLE b2 = b;
    // Locking an item that is already locked would give another copy. Getting the same handle back
    // shows that the copy did not take over the lock of a.
    ASSERT_TRUE(PDULockHdr(&b2));
    EXPECT_EQ(b2, b); // the copy was not locked
    EXPECT_TRUE(PDUDereference(a));
    EXPECT_TRUE(PDUDereference(b));
}

TEST_F(Pdu, CloneOfAPduWithoutDataIsRefusedWithoutALog) {
    PDU_HANDLE h = PDUAlloc(PDU_ALL_HEADER_SPACE);
    EXPECT_EQ(PDUClone(h), PDU_NO_HANDLE);
    EXPECT_EQ(exhausted_lines(), 0u);
    uint32_t stat[2] = {};
    ASSERT_TRUE(PDUGetStat(stat));
    // Only the first allocation is counted. The refused clone appears in neither number.
    EXPECT_EQ(stat[0], 1u);
    EXPECT_EQ(stat[1], 0u);
    PDU_HANDLE c = with_text("abc", 0);
    PDU_HANDLE copy = PDUClone(c);
    ASSERT_NE(copy, PDU_NO_HANDLE);
    EXPECT_EQ(text_of(copy), "abc");
    EXPECT_TRUE(PDUDereference(copy));
    EXPECT_TRUE(PDUDereference(c));
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, ReAllocResetsTheItem) {
    PDU_HANDLE h = with_text("old data", 10);
    PDUSetOverflowFlag(h);
    ASSERT_TRUE(PDUReAlloc(h, 0));
    // The handle stays the same, while size, header room and overflow flag start afresh.
    EXPECT_EQ(PDUGetDataSize(h), 0);
    EXPECT_EQ(PDUGetHeaderSpace(h), 0);
    EXPECT_EQ(PDUGetOverflowFlag(h), 0);
    // Opens all 100 octets to the check below, including those that held the former header room
    // and text.
    ASSERT_TRUE(PDUSetDataSize(h, kSize));
    const uint8_t* p = PDUGetDataPtr(h);
    for (uint32_t i = 0; i < kSize; ++i)
        ASSERT_EQ(p[i], 0xCD) << i;
    ASSERT_TRUE(PDUReAlloc(h, PDU_ALL_HEADER_SPACE));
    EXPECT_EQ(PDUGetHeaderSpace(h), static_cast<int32_t>(kSize));
    // A refused header room leaves the item in use, so it still has to be dropped.
    EXPECT_FALSE(PDUReAlloc(h, static_cast<int32_t>(kSize) + 1));
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, HeaderSpaceOutsideThePduIsRefused) {
    EXPECT_EQ(PDUAlloc(static_cast<int32_t>(kSize) + 1), PDU_NO_HANDLE);
    // The request is refused for its argument while items are free, so no item is taken and
    // nothing is logged as exhausted.
    EXPECT_EQ(PDUAlloc(-2), PDU_NO_HANDLE);
    EXPECT_EQ(PDUGetFreeCount(), kCount);
    EXPECT_EQ(exhausted_lines(), 0u);
}

TEST_F(Pdu, OverflowFlag) {
    PDU_HANDLE h = PDUAlloc(0);
    EXPECT_EQ(PDUGetOverflowFlag(h), 0);
    PDUSetOverflowFlag(h);
    EXPECT_EQ(PDUGetOverflowFlag(h), 1);
    EXPECT_TRUE(PDUDereference(h));
    h = PDUAlloc(0);
    EXPECT_EQ(PDUGetOverflowFlag(h), 0); // cleared on allocation
    EXPECT_TRUE(PDUDereference(h));
}

TEST_F(Pdu, OpenCountAndTheLastClose) {
    // PDUFirstInit counts as the first user and this call adds a second, so the pool goes away at
    // the second close.
    EXPECT_TRUE(PDUOpen());
    EXPECT_TRUE(PDUClose());
    EXPECT_EQ(PDUGetCount(), kCount); // one user left
    EXPECT_TRUE(PDUClose());
    EXPECT_EQ(PDUGetCount(), 0u);
    EXPECT_EQ(PDUAlloc(0), PDU_NO_HANDLE);
    // Opening joins a pool that exists and does not make one.
    EXPECT_FALSE(PDUOpen());
    // A new pool can be made; the fixture closes it.
    ASSERT_TRUE(PDUFirstInit(kCount, kSize));
    // Starting from 9 shows that both numbers are really written, and that a new pool counts from
    // 0.
    uint32_t stat[2] = {9, 9};
    ASSERT_TRUE(PDUGetStat(stat));
    EXPECT_EQ(stat[0], 0u);
    EXPECT_EQ(stat[1], 0u);
}

TEST_F(Pdu, HoldersOnSeveralThreadsShareAndCopy) {
    // One PDU shared by every thread; each takes a reference, makes a private
    // copy, changes it and drops it. Nothing may be lost or changed under the
    // others.
    PDU_HANDLE shared = with_text("common");
    constexpr int kThreads = 3; // with the shared PDU, at most kCount in use
    constexpr int kRounds = 2000;
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // The reference comes first, so the PDU has at least two holders when it is made
                // private and the thread gets its own copy to write to.
                if (!PDUReference(shared)) {
                    ++errors;
                    continue;
                }
                PDU_HANDLE mine = shared;
                if (!PDUMakePrivate(&mine)) {
                    // A failed call leaves the reference on the shared PDU, so it is dropped here.
                    // Without this the last check of the free count would fail.
                    PDUDereference(shared);
                    continue; // the pool was empty for a moment
                }
                if (mine != shared) {
                    // Each thread writes its own digit into its copy. The shared text has to read
                    // "common" at the end.
                    PDUGetDataPtr(mine)[0] = static_cast<uint8_t>('0' + t);
                    if (PDUGetDataSize(mine) != 6)
                        ++errors;
                }
                // The copy replaced the thread's reference to the shared PDU, so one drop settles
                // the round.
                PDUDereference(mine);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(text_of(shared), "common");
    EXPECT_TRUE(PDUDereference(shared));
    EXPECT_EQ(PDUGetFreeCount(), kCount);
}

TEST_F(Pdu, HandlesOfItemsNotInUseAreRefused) {
    PDU_HANDLE a = with_text("aaaa");
    PDU_HANDLE b = with_text("bbbb");
    // a has one reference and b has two when the pool is closed, and closing still succeeds.
    PDUReference(b);
    // A new pool, likely on the same heap memory: its items were never
    // handed out, whatever the octets there held before.
    EXPECT_TRUE(PDUClose());
    ASSERT_TRUE(PDUFirstInit(kCount, kSize));
    for (PDU_HANDLE h : {a, b}) {
        // The old numbers may well fit items of the new pool, so the refusal has to come from the
        // item not being in use.
        EXPECT_FALSE(PDUDereference(h));
        EXPECT_FALSE(PDUReference(h));
        EXPECT_EQ(PDUGetDataPtr(h), nullptr);
        EXPECT_EQ(PDUGetDataSize(h), 0);
        PDU_HANDLE c = h;
        EXPECT_FALSE(PDUMakePrivate(&c));
        // The refused calls must not take or release an item, which the free count after the loop
        // confirms.
        EXPECT_EQ(PDUClone(h), PDU_NO_HANDLE);
    }
    EXPECT_EQ(PDUGetFreeCount(), kCount);
}

using PduLimits = utilstest::StackTest;

TEST_F(PduLimits, PoolSizesThatWouldWrapAreRefused) {
    // The number of heap blocks has to be the same after the refusals, so a refused pool leaves no
    // memory behind.
    const uint32_t blocks = OSAGetStatus(OSA_STAT_HEAP_BLOCKS);
    // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits.
    EXPECT_FALSE(PDUFirstInit(0x10000, 0x10000)); // 4 GiB and more
    EXPECT_FALSE(PDUFirstInit(0xFFFFFFFF, 1));
    EXPECT_FALSE(PDUFirstInit(1, 0xFFFFFFFF));
    // The product 0xFFFFFFE0 still fits an unsigned 32-bit number but not a signed one.
    EXPECT_FALSE(PDUFirstInit(2, 0x7FFFFFF0)); // handles are i32 offsets
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), blocks);
    EXPECT_EQ(PDUGetCount(), 0u);
    // The refusals leave no pool behind, so one of a fitting size can be made at once.
    ASSERT_TRUE(PDUFirstInit(200, 1600)); // the service's pool
    EXPECT_EQ(PDUGetCount(), 200u);
    EXPECT_TRUE(PDUClose());
}

} // namespace
