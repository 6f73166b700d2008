// What the tests of the dialogs' rules share: a table on a computer of the
// test's own, ports that pass every check, and the message numbers a
// scripted box was shown.
#pragma once

#include <gtest/gtest.h>

#include "messages.h"
#include "plx_prompt_doubles.h"
#include "plxconfig_fixture.h"

namespace cfgtest {

inline std::unique_ptr<plxcfg::Port> valid_port(plxcfg::PortKind kind, const FakeHost& host,
                                                uint8_t id) {
    auto port = plxcfg::NewPort(kind, host);
    port->port_id = id;
    if (auto* with_dnet = dynamic_cast<plxcfg::PortWithDnet*>(port.get()))
        with_dnet->dnet = id;
    return port;
}

// The message numbers of the texts the box was shown, in order; a message
// may be followed by its details after an empty line.
inline std::vector<uint32_t> shown(const plxprompt::ScriptedMessageBox& box) {
    std::vector<uint32_t> numbers;
    for (const auto& asked : box.asked()) {
        EXPECT_EQ(asked.caption, "Pelorix Message");
        const std::string message = asked.text.substr(0, asked.text.find("\n\n"));
        uint32_t number = 0;
        for (uint32_t n = 100; n < 1000 && number == 0; ++n)
            if (plxcfg::MessageText(n) == message)
                number = n;
        numbers.push_back(number);
    }
    return numbers;
}

inline const std::string kVersionKey =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelan\\Pelorix\\CurrentVersion]\n";

} // namespace cfgtest
