// The host calls of the pages: the names of the digital host tags, and the
// subscription of a control tag's value changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host's tag id of none.
inline constexpr uint32_t kNoHostTag = 0xFFFFFFFF;

// The names of the digital tags, in tag-id order. The walk is bounded: it
// ends at the host's "no more tags", at the first failure when there is no
// host client, and after the number of tag ids (deleted ones included) that
// the host reported.
std::vector<std::string> DigitalTagNames(uint8_t hook);
// The tag's id by name, or kNoHostTag.
uint32_t FindHostTag(uint8_t hook, const std::string& name);
void SubscribeHostTag(uint8_t hook, uint32_t tagId);
void UnsubscribeHostTag(uint8_t hook, uint32_t tagId);
// Looks the tag up and subscribes its value changes; its id or kNoHostTag.
uint32_t RegisterHostTag(uint8_t hook, const std::string& name);
