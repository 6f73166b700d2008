// The standard properties of each standard object type, in the order the
// driver reads and shows them, and the list of the properties common to many
// object types.
#include "object_property_lists.h"

namespace brxlink {

namespace {

// 0 analog-input
constexpr PELORIX_PROPERTY_ID kAnalogInput[] = {75, 77,  79,  85, 28, 31,  111, 36,  103,
                                                81, 118, 117, 69, 65, 106, 22,  113, 17,
                                                45, 59,  25,  52, 35, 0,   72,  130, 168};
// 1 analog-output
constexpr PELORIX_PROPERTY_ID kAnalogOutput[] = {75,  77, 79, 85,  28, 31,  111, 36,  103, 81,
                                                 117, 69, 65, 106, 87, 104, 22,  113, 17,  45,
                                                 59,  25, 52, 35,  0,  72,  130, 168};
// 2 analog-value
constexpr PELORIX_PROPERTY_ID kAnalogValue[] = {75, 77,  79, 85,  28, 111, 36,  103,
                                                81, 117, 87, 104, 22, 113, 17,  45,
                                                59, 25,  52, 35,  0,  72,  130, 168};
// 3 binary-input
constexpr PELORIX_PROPERTY_ID kBinaryInput[] = {75,  77, 79, 85, 28, 31, 111, 36, 103,
                                                81,  84, 46, 4,  16, 15, 115, 33, 114,
                                                113, 17, 6,  35, 0,  72, 130, 168};
// 4 binary-output
constexpr PELORIX_PROPERTY_ID kBinaryOutput[] = {75, 77,  79,  85, 28, 31,  111, 36,  103, 81,
                                                 84, 46,  4,   16, 15, 115, 33,  114, 66,  67,
                                                 87, 104, 113, 17, 40, 35,  0,   72,  130, 168};
// 5 binary-value
constexpr PELORIX_PROPERTY_ID kBinaryValue[] = {75,  77, 79, 85,  28, 111, 36,  103, 81, 46,
                                                4,   16, 15, 115, 33, 114, 66,  67,  87, 104,
                                                113, 17, 6,  35,  0,  72,  130, 168};
// 6 calendar
constexpr PELORIX_PROPERTY_ID kCalendar[] = {75, 77, 79, 28, 85, 23, 168};
// 7 command
constexpr PELORIX_PROPERTY_ID kCommand[] = {75, 77, 79, 28, 85, 47, 9, 2, 3, 168};
// 8 device
constexpr PELORIX_PROPERTY_ID kDevice[] = {75, 77,  79,  112, 121, 120, 70,  44,  12,  58,  28,
                                           98, 139, 95,  97,  96,  76,  62,  107, 167, 122, 5,
                                           57, 56,  119, 24,  10,  11,  73,  55,  116, 64,  63,
                                           30, 155, 154, 157, 153, 152, 172, 170, 169, 171, 168};
// 9 event-enrollment
constexpr PELORIX_PROPERTY_ID kEventEnrollment[] = {75, 77, 79, 28, 37, 72,  83,
                                                    78, 36, 35, 0,  17, 130, 168};
// 10 file
constexpr PELORIX_PROPERTY_ID kFile[] = {75, 77, 79, 28, 43, 42, 71, 13, 99, 41, 141, 168};
// 11 group
constexpr PELORIX_PROPERTY_ID kGroup[] = {75, 77, 79, 28, 53, 85, 168};
// 12 loop
constexpr PELORIX_PROPERTY_ID kLoop[] = {75, 77, 79,  85,  28, 111, 36, 103, 81, 118, 82, 60, 19,
                                         21, 20, 109, 108, 2,  93,  94, 49,  50, 26,  27, 14, 61,
                                         68, 88, 22,  113, 17, 34,  35, 0,   72, 130, 168};
// 13 multistate-input
constexpr PELORIX_PROPERTY_ID kMultistateInput[] = {75,  77,  79, 85, 28, 31, 111, 36, 103, 81, 74,
                                                    110, 113, 17, 7,  39, 35, 0,   72, 130, 168};
// 14 multistate-output
constexpr PELORIX_PROPERTY_ID kMultistateOutput[] = {
    75, 77, 79, 85, 28, 31, 111, 36, 103, 81, 74, 110, 87, 104, 113, 17, 40, 35, 0, 72, 130, 168};
// 15 notification-class
constexpr PELORIX_PROPERTY_ID kNotificationClass[] = {75, 77, 79, 28, 17, 86, 1, 102, 168};
// 16 program
constexpr PELORIX_PROPERTY_ID kProgram[] = {75, 77, 79, 92,  90,  100, 29,
                                            91, 28, 48, 111, 103, 81,  168};
// 17 schedule
constexpr PELORIX_PROPERTY_ID kSchedule[] = {75,  77, 79, 85,  28,  32, 123, 38,
                                             174, 54, 88, 111, 103, 81, 168};
// 18 averaging
constexpr PELORIX_PROPERTY_ID kAveraging[] = {75,  77, 79,  136, 150, 125, 151, 135,
                                              149, 28, 124, 146, 78,  147, 148, 168};
// 19 multistate-value
constexpr PELORIX_PROPERTY_ID kMultistateValue[] = {
    75, 77, 79, 85, 28, 111, 36, 103, 81, 74, 110, 87, 104, 113, 17, 7, 39, 35, 0, 72, 130, 168};
// 20 trend-log
constexpr PELORIX_PROPERTY_ID kTrendLog[] = {75,  77,  79,  28,  133, 142, 143, 132, 134, 128,
                                             127, 144, 126, 131, 141, 145, 137, 140, 173, 138,
                                             129, 36,  17,  35,  0,   72,  130, 168};
// 21 life-safety-point
constexpr PELORIX_PROPERTY_ID kLifeSafetyPoint[] = {
    75,  77, 79, 85, 164, 28, 31,  111, 36,  103, 81,  160, 175, 113, 17,
    166, 7,  39, 35, 0,   72, 130, 163, 161, 158, 162, 156, 117, 159, 168};
// 22 life-safety-zone
constexpr PELORIX_PROPERTY_ID kLifeSafetyZone[] = {75, 77,  79,  85,  164, 28,  31,  111, 36, 103,
                                                   81, 160, 175, 113, 17,  166, 7,   39,  35, 0,
                                                   72, 130, 163, 161, 158, 165, 159, 168};
// 23 accumulator
constexpr PELORIX_PROPERTY_ID kAccumulator[] = {
    75,  77,  79,  85,  28, 31, 111, 36, 103, 81, 187, 117, 185, 65,  192, 190,
    191, 184, 183, 186, 45, 59, 182, 17, 113, 52, 35,  0,   72,  130, 168};
// 24 pulse-converter
constexpr PELORIX_PROPERTY_ID kPulseConverter[] = {75,  77,  79,  28,  85,  181, 111, 36, 103, 81,
                                                   117, 188, 176, 177, 189, 179, 178, 22, 180, 17,
                                                   113, 45,  59,  25,  52,  35,  0,   72, 130, 168};

} // namespace

// The position in the table is the object type number, as in the comments on the arrays: kCalendar
// stands at 6 with 7 properties, kFile at 10 with 12. The order of the entries must therefore
// follow the type numbers, and swapping two would give both types the wrong properties without a
// compile error. If kStandardObjectTypes grew without a new entry here, the last spans would be
// empty, again without an error; an entry too many does not compile. The spans point at the static
// arrays above and carry their lengths, so the lists may differ in size and nothing is copied.
const std::array<std::span<const PELORIX_PROPERTY_ID>, kStandardObjectTypes> kObjectPropLists = {{
    kAnalogInput,
    kAnalogOutput,
    kAnalogValue,
    kBinaryInput,
    kBinaryOutput,
    kBinaryValue,
    kCalendar,
    kCommand,
    kDevice,
    kEventEnrollment,
    kFile,
    kGroup,
    kLoop,
    kMultistateInput,
    kMultistateOutput,
    kNotificationClass,
    kProgram,
    kSchedule,
    kAveraging,
    kMultistateValue,
    kTrendLog,
    kLifeSafetyPoint,
    kLifeSafetyZone,
    kAccumulator,
    kPulseConverter,
}};

// The same three identifiers open each list of the table above, in the same order, so an object of
// another type starts like a standard one and simply ends sooner. Object types from
// kStandardObjectTypes upward have no entry in kObjectPropLists, and indexing a std::array there
// is not checked, so the type has to be compared with that bound first and this list used beyond
// it. The size is part of the declaration in the header and must change together with the entries.
const std::array<PELORIX_PROPERTY_ID, 3> kOtherObjectPropList = {75, 77, 79};

// The first 19 identifiers each occur in at least four of the lists above. The other 28 are the
// unbroken run from 124 to 151: 10 of them come from the averaging list, 17 from the trend-log
// list, and 139 from the device list. 168 is not here although it closes each standard list, so
// this is not a list to use in place of a type's own. Keep the size equal to the number of
// entries: a missing one would compile and become 0, which is itself a property identifier in this
// list.
const std::array<PELORIX_PROPERTY_ID, 47> kCommonPropList = {
    75,  77,  79,  85,  28,  117, 111, 103, 36,  81,  87,  104, 17,  113, 7,   39,
    35,  0,   72,  124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
    137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151};

} // namespace brxlink
