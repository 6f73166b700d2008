// The three recodings between the service's codes, the link's internal
// results and the API's PELORIX_STATUS. Unlisted values fall to a generic
// code, so a newer service never produces a value callers do not know.
#include <algorithm>
#include <iterator>
#include <utility>

#include "plxcommon.h"
#include "recode.h"

namespace {

// Searches from the front and returns the first match, so the tables need no order. Their length
// is deduced from the array, and entries can be added without changing a count.
template <class From, class To, size_t N>
To lookup(const std::pair<From, To> (&table)[N], From key, To otherwise) {
    auto it = std::find_if(std::begin(table), std::end(table),
                           [key](const auto& entry) { return entry.first == key; });
    return it == std::end(table) ? otherwise : it->second;
}

// Several results share one status, so the step cannot be reversed: -71 and -100 both become 64.
const std::pair<APIL_RV, PELORIX_STATUS> kRvToStatus[] = {
    {0, 0},     {-10, 5},   {-11, 80},  {-50, 16},  {-60, 16},  {-70, 16},  {-78, 16},  {-83, 16},
    {-84, 16},  {-88, 16},  {-89, 16},  {-51, 33},  {-65, 33},  {-53, 49},  {-54, 51},  {-55, 2},
    {-56, 7},   {-57, 18},  {-61, 18},  {-62, 18},  {-63, 18},  {-58, 6},   {-59, 19},  {-64, 32},
    {-71, 64},  {-100, 64}, {-72, 65},  {-101, 65}, {-73, 66},  {-102, 66}, {-74, 54},  {-92, 54},
    {-75, 4},   {-77, 4},   {-91, 53},  {-93, 52},  {-94, 50},  {-104, 48}, {-108, 48}, {-109, 48},
    {-117, 48}, {-118, 48}, {-107, 67}, {-114, 56}, {-115, 17}, {-116, 35}, {-119, 68}, {-120, 55},
    {-121, 69}, {-122, 3},  {-140, 85}, {-141, 73}, {-142, 83}, {-143, 84}, {-144, 86},
};

// Code 80 is what link_loss stores in a transaction whose link went away: it becomes -55 here, and
// RVRecode turns that into status 2.
const std::pair<uint32_t, APIL_RV> kTermToRv[] = {
    {0, 0},     {1, -100},  {2, -101}, {3, -102},  {10, -103}, {11, -104}, {12, -107},
    {30, -91},  {50, -50},  {51, -50}, {60, -115}, {70, -51},  {71, -117}, {72, -118},
    {73, -119}, {74, -120}, {75, -54}, {76, -116}, {80, -55},
};

// Neighbouring codes may fold into one result: 513 to 516 all give -141, which RVRecode reports as
// 73, while 517 gives -143 and then 84.
const std::pair<uint32_t, APIL_RV> kStatusToRv[] = {
    {0, 0},      {1, -10},    {4, -50},    {6, -51},    {8, -57},    {9, -59},
    {770, -59},  {771, -59},  {256, -52},  {257, -113}, {258, -114}, {259, -54},
    {260, -53},  {263, -120}, {264, -58},  {265, -140}, {513, -141}, {514, -141},
    {515, -141}, {516, -141}, {517, -143}, {768, -11},  {769, -86},  {772, -142},
};

} // namespace

namespace apil {

APIL_RV tsml_status_rv(uint32_t status) {
    // The cast gives the fallback the table's own result type, as lookup deduces To from both
    // arguments and they must agree.
    return lookup(kStatusToRv, status, static_cast<APIL_RV>(APIL_RV_UNEXPECTED));
}

} // namespace apil

extern "C" PLX_EXPORT PELORIX_STATUS RVRecode(APIL_RV rv) {
    return lookup(kRvToStatus, rv, static_cast<PELORIX_STATUS>(PELORIX_STATUS_ERROR));
}

// Gives a link result, not an API status; a caller wanting the status passes it on to RVRecode.
// Termination code 1 becomes -100 and then 64.
extern "C" PLX_EXPORT APIL_RV TermCodeRecode(uint32_t term_code) {
    return lookup(kTermToRv, term_code, static_cast<APIL_RV>(APIL_RV_UNEXPECTED));
}
