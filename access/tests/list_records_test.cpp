// Multiple-property, list-element and conditional-read records: the result
// items, the item readers, the conditional-read lists and their failures.
#include <gtest/gtest.h>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Checks how the list records and their items bound what a reader can reach. Lists are built over
// arrays owned by the test, then read at the last valid index and at the one after it, which must
// give null or an all-ones value. Most initialisers refuse a missing pointer before they write,
// but the conditional-read ones store their other fields first. Callers therefore cannot assume
// that a failed call left the record as it was.
const PELORIX_OBJECT_ID kObject{0, 5};

TEST(ResultItem, StatusFollowsWhatWasWritten) {
    unsigned char buffer[16];
    auto item = filled<PELORIX_RPM_RESULT_ITEM>();
    EXPECT_TRUE(PelorixInitRPMResultItem(&item, buffer, sizeof(buffer)));
    // The item names no property yet: the ID is all ones and the index -1. The status is already
    // that of a value, since a buffer is waiting, but with 0 elements in it.
    EXPECT_EQ(PelorixGetRPMResultItemID(&item), 0xFFFFFFFFu);
    EXPECT_EQ(PelorixGetRPMResultItemIndex(&item), -1);
    EXPECT_EQ(PelorixGetRPMResultItemStatus(&item), PELORIX_RESULT_VALUE);
    const PELORIX_PROPERTY_CONTENTS* value = PelorixGetRPMResultItemValuePtr(&item);
    EXPECT_EQ(plxtest::copy(value->Type), PELORIX_DT_RAW_BUFFER);
    EXPECT_EQ(plxtest::copy(value->Buffer), buffer);
    EXPECT_EQ(plxtest::copy(value->ElementsNum), 0);

    // Error and value exclude each other, and the status tells which one may be read. Setting the
    // error switches it, and cloning a value below switches it back.
    EXPECT_TRUE(PelorixSetRPMResultItemError(&item, 2, 32));
    EXPECT_EQ(PelorixGetRPMResultItemStatus(&item), PELORIX_RESULT_ERROR);
    EXPECT_EQ(PelorixGetRPMResultItemErrClass(&item), 2u);
    EXPECT_EQ(PelorixGetRPMResultItemErrCode(&item), 32u);
    EXPECT_EQ(PelorixGetErrorTypeCode(PelorixGetRPMResultItemErrPtr(&item)), 32u);

    const PELORIX_PROPERTY_CONTENTS other{PELORIX_DT_NULL, nullptr, 0, 1};
    EXPECT_TRUE(PelorixCloneRPMResultItemValue(&item, &other));
    EXPECT_EQ(PelorixGetRPMResultItemStatus(&item), PELORIX_RESULT_VALUE);
    EXPECT_FALSE(PelorixSetRPMResultItemError(nullptr, 2, 32));
}

TEST(ResultList, KeepsCapacityAndActualCountApart) {
    PELORIX_RPM_RESULT_ITEM items[4]{};
    auto list = filled<PELORIX_RPM_RESULT_LIST>();
    EXPECT_FALSE(PelorixInitRPMResultList(&list, nullptr, 4));
    EXPECT_TRUE(unchanged(list));
    EXPECT_TRUE(PelorixInitRPMResultList(&list, items, 4));
    // Stands for a result with more items than the array has room for: capacity 4, actual count
    // 10.
    list.ActualCount = 10;
    // The second argument picks the figure: 0 gives the capacity, 1 the actual count, 2 the
    // smaller of both, min(4, 10) = 4. An unknown selector gives all ones, not 0.
    EXPECT_EQ(PelorixGetRPMResultListCount(&list, 0), 4u);
    EXPECT_EQ(PelorixGetRPMResultListCount(&list, 1), 10u);
    EXPECT_EQ(PelorixGetRPMResultListCount(&list, 2), 4u);
    EXPECT_EQ(PelorixGetRPMResultListCount(&list, 7), 0xFFFFFFFFu);
    EXPECT_EQ(PelorixGetRPMResultListItemPtr(&list, 3), &items[3]);
    // Index 4 is below the actual count of 10 but past the array, so the array's end decides.
    EXPECT_EQ(PelorixGetRPMResultListItemPtr(&list, 4), nullptr);
}

TEST(ReadAccessLists, ItemReadersStayWithinTheList) {
    PELORIX_PROP_REFERENCE items[2] = {{85, -1}, {87, 3}};
    PELORIX_OBJECT_ID object = kObject;
    auto list = filled<PELORIX_RPM_LIST>();
    EXPECT_FALSE(PelorixInitRPMAccessList(&list, &object, nullptr, 2));
    EXPECT_TRUE(unchanged(list));
    EXPECT_TRUE(PelorixInitRPMAccessList(&list, &object, items, 2));
    // The list keeps the caller's pointer and not a copy, so the object must live as long as the
    // list is used.
    EXPECT_EQ(PelorixGetRPMListObject(&list), &object);
    EXPECT_EQ(PelorixGetRPMListItemID(&list, 1), 87u);
    EXPECT_EQ(PelorixGetRPMListItemIndex(&list, 1), 3);
    // Index 2 is one past the end. The ID shows this clearly, but an index of -1 does not, because
    // the first item legitimately has -1 as well.
    EXPECT_EQ(PelorixGetRPMListItemID(&list, 2), 0xFFFFFFFFu);
    EXPECT_EQ(PelorixGetRPMListItemIndex(&list, 2), -1);
    EXPECT_EQ(PelorixGetRPMListItemID(nullptr, 0), 0xFFFFFFFFu);

    auto hook = filled<PELORIX_RPM_HOOK_LIST>();
    EXPECT_FALSE(PelorixInitRPMHookList(&hook, nullptr, items, 2));
    EXPECT_TRUE(PelorixInitRPMHookList(&hook, &kObject, items, 2));
    EXPECT_EQ(PelorixGetRPMHookListItemID(&hook, 0), 85u);
    EXPECT_EQ(PelorixGetRPMHookListItemIndex(&hook, 5), -1);
    EXPECT_EQ(PelorixGetRPMHookListObjectIDPtr(&hook)->InstNum, 5u);

    auto result = filled<PELORIX_RPM_HOOK_RESULT_LIST>();
    // A fresh hook result belongs to no object, so both halves of the ID are all ones. The count
    // of 0 keeps the item getter from following an array that was not supplied.
    EXPECT_TRUE(PelorixInitRPMHookResultList(&result));
    EXPECT_EQ(result.ObjectID.Type, 0xFFFFFFFFu);
    EXPECT_EQ(result.ObjectID.InstNum, 0xFFFFFFFFu);
    EXPECT_EQ(PelorixGetRPMHookResultListCount(&result), 0u);
    EXPECT_EQ(PelorixGetRPMHookResultListItemPtr(&result, 0), nullptr);
}

TEST(WriteAccessLists, ItemsStartWithoutIndexOrPriority) {
    unsigned char buffer[8];
    auto item = filled<PELORIX_WPM_ITEM>();
    EXPECT_TRUE(PelorixInitWPMItem(&item, 85, buffer, sizeof(buffer)));
    EXPECT_EQ(PelorixGetWPMItemPropID(&item), 85u);
    // Property index and priority are optional and -1 means not given, so a caller sets them after
    // this call if they are needed.
    EXPECT_EQ(PelorixGetWPMItemIndex(&item), -1);
    EXPECT_EQ(PelorixGetWPMItemPriority(&item), -1);
    EXPECT_EQ(PelorixGetWPMItemValuePtr(&item)->Type, PELORIX_DT_RAW_BUFFER);

    PELORIX_WPM_ITEM items[3]{};
    PELORIX_OBJECT_ID object = kObject;
    auto list = filled<PELORIX_WPM_LIST>();
    EXPECT_TRUE(PelorixInitWPMList(&list, &object, items, 3));
    EXPECT_EQ(PelorixGetWPMListItemPtr(&list, 2), &items[2]);
    EXPECT_EQ(PelorixGetWPMListItemPtr(&list, 3), nullptr);

    auto hook = filled<PELORIX_WPM_HOOK_LIST>();
    EXPECT_FALSE(PelorixInitWPMHookList(&hook, nullptr, items, 3));
    EXPECT_TRUE(PelorixInitWPMHookList(&hook, &kObject, items, 3));
    EXPECT_EQ(PelorixGetWPMHookListItemCount(&hook), 3u);
}

TEST(ListElements, HookInfoStartsWithoutIndex) {
    PELORIX_PROPERTY_CONTENTS elements{};
    auto rec = filled<PELORIX_ARLE_HOOK_INFO>();
    EXPECT_FALSE(PelorixInitARLEHookInfo(&rec, nullptr, 85, &elements));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitARLEHookInfo(&rec, &kObject, 85, &elements));
    EXPECT_EQ(PelorixGetARLEHookInfoIndex(&rec), -1);
    // The elements are held by address, so the caller's contents must outlive the hook record.
    EXPECT_EQ(PelorixGetARLEHookInfoElementsPtr(&rec), &elements);
}

TEST(ConditionalRead, CriteriaAndItemsWithinTheirCounts) {
    PELORIX_SEL_CRITERION criteria[2]{};
    PELORIX_PROP_REFERENCE items[1] = {{85, -1}};
    auto rec = filled<PELORIX_RPC_INFO>();
    EXPECT_TRUE(PelorixInitRPCInfo(&rec, items, 1));
    // Without criteria the selection logic starts at 2. The setter below replaces the logic and
    // the criteria together.
    EXPECT_EQ(PelorixGetRPCInfoSelectionLogic(&rec), 2u);
    EXPECT_EQ(PelorixGetRPCInfoCriteriaCount(&rec), 0u);
    EXPECT_EQ(PelorixGetRPCInfoCriterionPtr(&rec, 0), nullptr);
    EXPECT_TRUE(PelorixSetRPCInfoSelectionCriteria(&rec, 0, criteria, 2));
    // Compares plain addresses: the second criterion must lie exactly one record size after the
    // start of the array.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(PelorixGetRPCInfoCriterionPtr(&rec, 1)),
              reinterpret_cast<unsigned char*>(criteria) + sizeof(PELORIX_SEL_CRITERION));
    EXPECT_EQ(PelorixGetRPCInfoCriterionPtr(&rec, 2), nullptr);
    EXPECT_EQ(PelorixGetRPCInfoItemPtr(&rec, 0), &items[0]);
    EXPECT_EQ(PelorixGetRPCInfoItemPtr(&rec, 1), nullptr);
}

TEST(ConditionalRead, AMissingListIsRefusedAfterTheOtherFields) {
    PELORIX_PROP_REFERENCE items[1]{};
    auto rec = filled<PELORIX_RPC_INFO>();
    EXPECT_TRUE(PelorixInitRPCInfo(&rec, items, 1));
    // Returns false but has already stored the count of 3 and dropped the old array. The item
    // getter must therefore test the array too, or index 0 would lead through null.
    EXPECT_FALSE(PelorixInitRPCInfo(&rec, nullptr, 3));
    EXPECT_EQ(PelorixGetRPCInfoItemCount(&rec), 3u);
    EXPECT_EQ(PelorixGetRPCInfoItemPtr(&rec, 0), nullptr);
    EXPECT_FALSE(PelorixSetRPCInfoSelectionCriteria(&rec, 1, nullptr, 2));
    EXPECT_EQ(PelorixGetRPCInfoSelectionLogic(&rec), 1u);
    EXPECT_EQ(PelorixGetRPCInfoCriterionPtr(&rec, 0), nullptr);
    // A null list is an error only with a count above 0; with 0 it means that there are no
    // criteria.
    EXPECT_TRUE(PelorixSetRPCInfoSelectionCriteria(&rec, 1, nullptr, 0));
}

TEST(ConditionalRead, SelectionCriterionKeepsItsFieldsWithoutValue) {
    auto rec = filled<PELORIX_SEL_CRITERION>();
    // The call fails for want of a value, yet property, index and relation are written and can be
    // read back.
    EXPECT_FALSE(PelorixInitSelCriterion(&rec, 85, 3, nullptr));
    EXPECT_EQ(PelorixGetSelCriterionPropID(&rec), 85u);
    EXPECT_EQ(PelorixGetSelCriterionIndex(&rec), -1);
    EXPECT_EQ(PelorixGetSelCriterionRelation(&rec), 3u);
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_NULL, nullptr, 0, 1};
    EXPECT_TRUE(PelorixInitSelCriterion(&rec, 85, 3, &value));
    EXPECT_EQ(PelorixGetSelCriterionValuePtr(&rec)->ElementsNum, 1);
    // A null record gives 0 here, not the -1 that stands for no index.
    EXPECT_EQ(PelorixGetSelCriterionIndex(nullptr), 0);
}

TEST(ConditionalRead, AFreshResultHoldsNothing) {
    PELORIX_RPM_HOOK_RESULT_LIST results[2]{};
    auto rec = filled<PELORIX_RPC_RESULT>();
    EXPECT_FALSE(PelorixInitRPCResult(&rec, nullptr, 2));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitRPCResult(&rec, results, 2));
    EXPECT_EQ(PelorixGetRPCResultCount(&rec), 0u);
    EXPECT_EQ(PelorixGetRPCResultItemPtr(&rec, 0), nullptr);
    // The array has room for two, but results count as present only once Count says so. Whoever
    // fills the array must raise it.
    rec.Count = 2;
    EXPECT_EQ(PelorixGetRPCResultItemPtr(&rec, 1), &results[1]);
}

} // namespace
