// A weekly schedule for the clipboard tests: seven daily schedules, day d
// holding d + 1 time-values of unsigned values, built in memory the test
// owns, and the check that a value holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PropertyContents.h"

// A weekly schedule of seven days, day d holding d + 1 time-values.
struct Week {
    uint32_t values[7][7]{};
    PELORIX_TIME_VALUE entries[7][7]{};
    PELORIX_DAILY_SCHEDULE days[7]{};

    Week() {
        for (int d = 0; d < 7; ++d) {
            for (int e = 0; e <= d; ++e) {
                values[d][e] = 100 * d + e;
                entries[d][e].Time = {static_cast<BYTE>(e), 15, 0, 0};
                entries[d][e].Value = {PELORIX_DT_UNSIGNED, &values[d][e], sizeof(uint32_t), 1};
            }
            days[d] = {entries[d], static_cast<WORD>(d + 1)};
        }
    }
};

inline void ExpectWeek(const CPropertyContents& value) {
    ASSERT_EQ(value.Type, PELORIX_DT_DAILY_SCHEDULE);
    ASSERT_EQ(value.ElementsNum, 7);
    const auto* days = static_cast<const PELORIX_DAILY_SCHEDULE*>(value.Buffer);
    for (int d = 0; d < 7; ++d) {
        ASSERT_EQ(days[d].Count, d + 1);
        for (int e = 0; e <= d; ++e) {
            EXPECT_EQ(days[d].Entries[e].Time.Hour, e);
            EXPECT_EQ(*static_cast<const uint32_t*>(days[d].Entries[e].Value.Buffer),
                      static_cast<uint32_t>(100 * d + e));
        }
    }
}

inline void FillWithWeek(CPropertyContents& value) {
    Week week;
    value.Type = PELORIX_DT_DAILY_SCHEDULE;
    value.ElementsNum = 7;
    value.Assign(sizeof week.days, week.days);
}

// One line per time-value: day, entry, time, and the value's type and
// bytes.
inline std::string WeekText(const PELORIX_PROPERTY_CONTENTS& value) {
    std::string text;
    const auto* days = static_cast<const PELORIX_DAILY_SCHEDULE*>(value.Buffer);
    for (int d = 0; d < value.ElementsNum; ++d)
        for (int e = 0; e < days[d].Count; ++e) {
            const PELORIX_TIME_VALUE& entry = days[d].Entries[e];
            text += std::to_string(d) + " " + std::to_string(e) + " " +
                    std::to_string(entry.Time.Hour) + ":" + std::to_string(entry.Time.Minute) +
                    " " + std::to_string(entry.Value.Type);
            const auto* bytes = static_cast<const unsigned char*>(entry.Value.Buffer);
            for (DWORD i = 0; i < entry.Value.BufferSize; ++i)
                text += " " + std::to_string(bytes[i]);
            text += "\n";
        }
    return text;
}
