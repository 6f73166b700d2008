// The sample server program (plxsample) with the real service, asked by a
// client on a second service over B/IP in the test's own network namespace.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "device_client.h"

namespace {

using namespace systest;
using namespace std::chrono_literals;

// The number is also spelled out in kServing and in the log lines the tests look for, so they have
// to change together.
constexpr uint32_t kInstance = 4321;
constexpr size_t kObjects = 300;
const std::string kServing = "Sample: device 4321 serves";

// The sample with its service and the client; the sample's settings
// before start().
class Sample {
public:
    // The period of 0 is the starting point for every test here. SubscribersAreNotifiedOfChanges,
    // which needs a moving input, sets it to 1 before start().
    Sample() {
        client.server_config()
            .dword("Sample", "Device_Instance", kInstance)
            .dword("Sample", "Simulation_Period", 0);
    }
    tsmltest::Config& settings() { return client.server_config(); }
    // The client side has to be up before the program is launched. If it fails, the sample is not
    // started at all.
    bool start() {
        return client.start() &&
               client.start_server((plxtest::build_dir() / "bin" / "plxsample").string(), kServing);
    }

    DeviceClient client;
};

// The I-Am of the sample: its device identifier, then max-APDU,
// segmentation (segmented-both) and vendor.
Bytes i_am() {
    Bytes out;
    put_object_id(out, 0xC4, kDevice, kInstance);
    // The first three bytes are an unsigned of two bytes, 0x05C4 = 1476, the same APDU size the
    // segmentation test counts with. The last three are 0x03E7 = 999.
    out.insert(out.end(), {0x22, 0x05, 0xC4, 0x91, 0x00, 0x22, 0x03, 0xE7});
    return out;
}

// Both limits belong to the range: who_is(4321, 4321) reaches the sample, while who_is(1, 4320)
// stops one short of it.
Bytes who_is(uint32_t low, uint32_t high) {
    Bytes out;
    put_context_unsigned(out, 0, low);
    put_context_unsigned(out, 1, high);
    return out;
}

// The object identifiers of an encoded object-list.
std::optional<std::vector<uint32_t>> object_ids(const Bytes& list) {
    // Each entry takes five bytes, the tag 0xC4 and four bytes with the highest first. C4 02 00 10
    // E1 gives 0x020010E1, which is device 4321. A broken length or another tag gives no result,
    // while an empty list gives an empty vector.
    if (list.size() % 5 != 0)
        return std::nullopt;
    std::vector<uint32_t> ids;
    for (size_t at = 0; at < list.size(); at += 5) {
        if (list[at] != 0xC4)
            return std::nullopt;
        // The bytes are widened before the shift because a uint8_t would be promoted to a signed
        // int, and a high byte moved up 24 bits could reach its sign.
        ids.push_back(uint32_t{list[at + 1]} << 24 | uint32_t{list[at + 2]} << 16 |
                      uint32_t{list[at + 3]} << 8 | list[at + 4]);
    }
    return ids;
}

TEST(SampleServer, AnnouncesItselfAnswersWhoIsAndStopsOnSigterm) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    // The announcement made at startup is taken here, so that the I-Am awaited after the Who-Is
    // below is the answer to it and not this one.
    auto announced = s.client.indication(LOW_REQ_UNCONF_SERV_IND, kIAm);
    ASSERT_TRUE(announced) << s.client.logs();
    EXPECT_EQ(s.client.log().find("Sample: the link's APDU settings"), std::string::npos)
        << "the device object takes the link's APDU settings";
    EXPECT_EQ(announced->data, i_am());

    ASSERT_TRUE(s.client.broadcast(kWhoIs, who_is(kInstance, kInstance)));
    auto answered = s.client.indication(LOW_REQ_UNCONF_SERV_IND, kIAm);
    ASSERT_TRUE(answered) << s.client.logs();
    EXPECT_EQ(answered->data, i_am());
    // The range ends at 4320, just below the sample's instance, so silence is the right answer.
    ASSERT_TRUE(s.client.broadcast(kWhoIs, who_is(1, kInstance - 1)));
    EXPECT_FALSE(s.client.indication(LOW_REQ_UNCONF_SERV_IND, kIAm, 700ms))
        << "outside the range asked for";

    EXPECT_EQ(s.client.stop_server(), 0);
    EXPECT_NE(s.client.log().find("Sample: device 4321 stops"), std::string::npos);
}

TEST(SampleServer, ReadsItsObjectsProperties) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    // An index of -1 asks for the property as a whole, 0 for the size of an array and a higher one
    // for that element. The priority array therefore answers index 0 with 0x10, its 16 slots, and
    // index 8 with NULL.
    struct Case {
        uint32_t type, instance, property;
        int32_t index;
        Bytes value;
    };
    const std::string name = "Pelorix sample server";
    // The length byte counts the character set byte as well as the text: 21 characters give 22.
    // The state text below follows the same rule, 7 letters of Comfort giving 0x08.
    Bytes device_name{0x75, static_cast<uint8_t>(name.size() + 1), 0x00};
    device_name.insert(device_name.end(), name.begin(), name.end());
    const Case cases[] = {
        {kDevice, kInstance, kPropObjectName, -1, device_name},
        {kAnalogInput, 100, kPropPresentValue, -1, real_value(21.0f)},
        {kAnalogOutput, 1, kPropPriorityArray, 0, {0x21, 0x10}},
        {kAnalogOutput, 1, kPropPriorityArray, 8, {0x00}},
        {kBinaryOutput, 1, kPropPresentValue, -1, {0x91, 0x00}},
        {kMultiStateValue,
         37,
         kPropStateText,
         2,
         {0x75, 0x08, 0x00, 'C', 'o', 'm', 'f', 'o', 'r', 't'}},
    };
    for (const Case& k : cases) {
        auto value = c.read(k.type, k.instance, k.property, k.index);
        ASSERT_TRUE(value) << k.type << ":" << k.instance << " " << k.property << "\n" << c.logs();
        EXPECT_EQ(*value, k.value) << k.type << ":" << k.instance << " " << k.property;
    }
    // Input 100 was read above, so 101 tests an instance that is missing from a type the sample
    // does have. A refused read returns nothing, and last() still holds the confirmation with the
    // error.
    EXPECT_FALSE(c.read(kAnalogInput, 101, kPropPresentValue));
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.last()->confirm().term_code, kError);
    EXPECT_EQ(c.last()->data, error_of(1, 31)) << "unknown object";
}

TEST(SampleServer, ObjectListComesInSegments) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    auto count = c.read(kDevice, kInstance, kPropObjectList, 0);
    ASSERT_TRUE(count) << c.logs();
    // 0x012C is 300, the same number as kObjects.
    EXPECT_EQ(*count, (Bytes{0x22, 0x01, 0x2C}));

    auto list = c.read(kDevice, kInstance, kPropObjectList);
    ASSERT_TRUE(list) << c.logs();
    // 300 identifiers of 5 bytes make 1500 bytes before any header, already above the 1476 of one
    // APDU, so the list can only arrive in segments.
    EXPECT_GT(list->size(), 1476u) << "more than one APDU can carry";
    auto ids = object_ids(*list);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), kObjects);
    EXPECT_EQ(ids->front(), packed_id(kDevice, kInstance));
    // The set drops duplicates. If it is as large as the list, no object was listed twice.
    const std::set<uint32_t> distinct(ids->begin(), ids->end());
    EXPECT_EQ(distinct.size(), kObjects);
    for (uint32_t id : {packed_id(kAnalogOutput, 1), packed_id(kBinaryOutput, 1),
                        packed_id(kAnalogInput, 100), packed_id(kMultiStateValue, 37)})
        EXPECT_EQ(distinct.count(id), 1u) << std::hex << id;

    // The same read, but the requester declares that it takes no segmented answer. As the list
    // does not fit one APDU, an abort is expected and not a shortened list.
    tsmltest::RequestParams whole;
    whole.segmented_accepted = 0;
    EXPECT_FALSE(c.read(kDevice, kInstance, kPropObjectList, -1, whole));
    ASSERT_TRUE(c.last());
    EXPECT_EQ(c.last()->confirm().term_code, kAbort) << "a requester that takes no segments";
}

// Commanding the valve and the fan over the network: a write at priority 8
// takes over the present value, the priority array keeps it, and writing
// NULL there gives the relinquish default back.
TEST(SampleServer, CommandsWithPriorityAndRelinquishes) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    // The value to write, and the one expected once the slot is free again. Both are in encoded
    // form, so they compare directly with what a read returns.
    struct Case {
        uint32_t type;
        Bytes commanded, relinquished;
    };
    const Case cases[] = {
        {kAnalogOutput, real_value(55.5f), real_value(0.0f)},
        {kBinaryOutput, {0x91, 0x01}, {0x91, 0x00}},
    };
    for (const Case& k : cases) {
        auto written = c.write(k.type, 1, kPropPresentValue, k.commanded, 8);
        ASSERT_TRUE(written) << c.logs();
        EXPECT_EQ(written->confirm().term_code, kAck) << k.type;
        EXPECT_EQ(c.read(k.type, 1, kPropPresentValue), k.commanded) << k.type;
        EXPECT_EQ(c.read(k.type, 1, kPropPriorityArray, 8), k.commanded) << k.type;
        // The neighbouring slot stays NULL, which shows that the write landed at priority 8 alone.
        EXPECT_EQ(c.read(k.type, 1, kPropPriorityArray, 9), (Bytes{0x00})) << k.type;

        // The single byte 0x00 is an encoded NULL. Written at priority 8 it empties that slot, and
        // with no other slot in use the present value falls back to the default.
        written = c.write(k.type, 1, kPropPresentValue, {0x00}, 8);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->confirm().term_code, kAck) << k.type;
        EXPECT_EQ(c.read(k.type, 1, kPropPresentValue), k.relinquished) << k.type;
        EXPECT_EQ(c.read(k.type, 1, kPropPriorityArray, 8), (Bytes{0x00})) << k.type;
    }
    auto refused = c.write(kAnalogInput, 1, kPropPresentValue, real_value(1.0f));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->confirm().term_code, kError);
    EXPECT_EQ(refused->data, error_of(2, 40)) << "an input is written only out of service";
}

// Encodes a SubscribeCOV request. A lifetime of 0 asks for a subscription without an end, whose
// notifications then report 0 as the time remaining.
Bytes subscription(uint32_t process, uint32_t type, uint32_t instance, bool confirmed,
                   uint32_t lifetime) {
    Bytes out;
    put_context_unsigned(out, 0, process);
    put_object_id(out, 0x1C, type, instance);
    out.insert(out.end(), {0x29, static_cast<uint8_t>(confirmed ? 1 : 0)});
    put_context_unsigned(out, 3, lifetime);
    return out;
}

// Leaving out both the confirmed flag and the lifetime is what makes the request a cancellation.
// Process and object must be those of the subscription to end.
Bytes cancellation(uint32_t process, uint32_t type, uint32_t instance) {
    Bytes out;
    put_context_unsigned(out, 0, process);
    put_object_id(out, 0x1C, type, instance);
    return out;
}

// The present value a COV notification reports, once its process, device,
// object and time remaining are the ones expected.
std::optional<Bytes> notified_value(const Message& m, uint32_t process, uint32_t type,
                                    uint32_t instance, uint32_t time_remaining) {
    // Everything in front of the value is built as it should be and compared in one go, so a wrong
    // process, device, object or time gives no result. The last four bytes open the list of
    // values, name property 85, the present value, and open its value.
    Bytes head;
    put_context_unsigned(head, 0, process);
    put_object_id(head, 0x1C, kDevice, kInstance);
    put_object_id(head, 0x2C, type, instance);
    put_context_unsigned(head, 3, time_remaining);
    head.insert(head.end(), {0x4E, 0x09, 0x55, 0x2E});
    const Bytes& d = m.data;
    // The message has to be longer than the head, or there would be no tag to read at d[at].
    if (d.size() <= head.size() || !std::equal(head.begin(), head.end(), d.begin()))
        return std::nullopt;
    const size_t at = head.size();
    // The low three bits of the tag give the length of the content: 0x44 for a real makes 5 bytes
    // in all, 0x91 for an enumerated 2. This holds for contents of up to four bytes, since longer
    // ones carry their length in a byte of its own.
    const size_t length = 1 + (d[at] & 0x07);
    // The closing tag must follow at once, so a value that is cut short or followed by something
    // else is not accepted.
    if (at + length >= d.size() || d[at + length] != 0x2F)
        return std::nullopt;
    return Bytes(d.begin() + static_cast<std::ptrdiff_t>(at),
                 d.begin() + static_cast<std::ptrdiff_t>(at + length));
}

TEST(SampleServer, SubscribersAreNotifiedOfChanges) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    // Three subscriptions fill the table, small enough for the test to reach the limit with
    // processes 7, 8 and 10.
    s.settings()
        .dword("Sample", "Simulation_Period", 1)
        .dword("Sample", "Simulated_Inputs", 1)
        .dword("Sample", "Max_Subscriptions", 3);
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    auto confirmed = [&](uint32_t process, uint32_t type, uint32_t instance, uint32_t time) {
        auto m = c.indication(LOW_REQ_CONF_SERV_IND, kConfCovNotification);
        // The type is spelled out because every return of the lambda must have the same one. A
        // plain std::nullopt would not match the last return.
        if (!m)
            return std::optional<Bytes>();
        // Acknowledged before its content is looked at, so even an unexpected notification does
        // not leave the sample waiting and repeating it.
        EXPECT_TRUE(c.acknowledge(*m));
        return notified_value(*m, process, type, instance, time);
    };
    auto unconfirmed = [&](uint32_t process, uint32_t type, uint32_t instance) {
        auto m = c.indication(LOW_REQ_UNCONF_SERV_IND, kUnconfCovNotification);
        return m ? notified_value(*m, process, type, instance, 0) : std::nullopt;
    };
    // 0xFFFF stands for no answer at all, so a silent sample fails the comparison with kAck and no
    // empty result is dereferenced.
    auto term = [&](const Bytes& request) {
        auto m = c.ask(kSubscribeCov, request);
        return m ? m->confirm().term_code : uint16_t{0xFFFF};
    };

    // Confirmed notifications of a setpoint written over the network.
    ASSERT_EQ(term(subscription(7, kAnalogValue, 1, true, 300)), kAck) << c.logs();
    // A new subscription is answered with a first notification of the current value. It must be
    // taken here, or it would be mistaken for the change written next.
    EXPECT_EQ(confirmed(7, kAnalogValue, 1, 300), real_value(21.0f)) << c.logs();
    auto written = c.write(kAnalogValue, 1, kPropPresentValue, real_value(23.5f));
    ASSERT_TRUE(written && written->confirm().term_code == kAck) << c.logs();
    EXPECT_EQ(confirmed(7, kAnalogValue, 1, 300), real_value(23.5f));

    // Unconfirmed notifications of the simulated zone temperature.
    ASSERT_EQ(term(subscription(8, kAnalogInput, 1, false, 0)), kAck);
    auto first = unconfirmed(8, kAnalogInput, 1);
    ASSERT_TRUE(first) << c.logs();
    // Input 1 is the one simulated, with a period of 1. Nobody writes to it, so a second
    // notification can only come from the simulation.
    auto next = unconfirmed(8, kAnalogInput, 1);
    ASSERT_TRUE(next);
    EXPECT_NE(*next, *first) << "the simulation moved it";

    // A subscription of two seconds fills the table, then ends.
    ASSERT_EQ(term(subscription(10, kBinaryValue, 1, true, 2)), kAck);
    EXPECT_EQ(confirmed(10, kBinaryValue, 1, 2), (Bytes{0x91, 0x00}));
    // Processes 7, 8 and 10 hold the three places, so process 9 is refused until the two seconds
    // of process 10 are over.
    auto full = c.ask(kSubscribeCov, subscription(9, kAnalogValue, 2, true, 60));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->confirm().term_code, kError);
    EXPECT_EQ(full->data, error_of(3, 19)) << "no room for a fourth";
    // Each attempt is a full request. The refused ones take no place, and the first one accepted
    // is the subscription itself.
    ASSERT_TRUE(plxtest::wait_until(
        [&] { return term(subscription(9, kAnalogValue, 2, true, 60)) == kAck; },
        std::chrono::seconds(5)))
        << "the expired one made room";
    // Only the presence of a matching notification counts here, the value is not compared. Taking
    // it also keeps it out of the silence checked at the end.
    EXPECT_TRUE(confirmed(9, kAnalogValue, 2, 60)) << c.logs();
    // The subscription on this object has expired. A notification sent for this write all the same
    // would turn up in the check for silence below.
    written = c.write(kBinaryValue, 1, kPropPresentValue, {0x91, 0x01});
    ASSERT_TRUE(written && written->confirm().term_code == kAck);

    // Cancelled: the setpoint's changes are no longer reported.
    ASSERT_EQ(term(cancellation(7, kAnalogValue, 1)), kAck);
    // 24.0 differs from the 23.5 written before, so it is a real change and would be reported if
    // the cancellation had not worked.
    written = c.write(kAnalogValue, 1, kPropPresentValue, real_value(24.0f));
    ASSERT_TRUE(written && written->confirm().term_code == kAck);
    // Looks for confirmed notifications only, as process 8 is still subscribed and goes on
    // receiving unconfirmed ones.
    EXPECT_FALSE(c.indication(LOW_REQ_CONF_SERV_IND, kConfCovNotification, 700ms))
        << "neither the expired nor the cancelled subscription notifies";

    struct Refused {
        uint32_t type, instance;
        Bytes error;
    };
    // The cancellation left one of the three places free, so these refusals concern the object and
    // not a full table.
    for (const Refused& r : {Refused{kDevice, kInstance, error_of(1, 45)},
                             Refused{kAnalogValue, 61, error_of(1, 31)}}) {
        auto m = c.ask(kSubscribeCov, subscription(11, r.type, r.instance, false, 0));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->confirm().term_code, kError);
        EXPECT_EQ(m->data, r.error) << r.type;
    }
}

// A subscriber played on a UDP socket of 10.1.0.3 (each on a port of its
// own, so a subscriber address of its own): it subscribes with confirmed
// requests of its own and answers no notification.
class RawSubscriber {
public:
    static constexpr uint8_t kIp[4] = {10, 1, 0, 3};

    // The answer to a SubscribeCOV; notifications that come first are left
    // unanswered.
    std::optional<Bytes> subscribe(uint32_t process, uint32_t type, uint32_t instance,
                                   bool confirmed) {
        // The invoke id is raised before use, so the first request carries 1. ack() reads the same
        // counter and thus fits the latest request only.
        Bytes apdu{0x00, 0x05, ++invoke_, kSubscribeCov};
        const Bytes request = subscription(process, type, instance, confirmed, 0);
        apdu.insert(apdu.end(), request.begin(), request.end());
        if (!peer_.send(kServerIp, kBipPort, apdu, true))
            return std::nullopt;
        // At most twenty messages are looked through, so a stream of notifications cannot keep the
        // loop going for ever.
        for (int i = 0; i < 20; ++i) {
            auto r = peer_.receive(std::chrono::seconds(5));
            if (!r)
                return std::nullopt;
            // A type of 0 in the upper half of the first byte marks a confirmed request, here a
            // notification to be ignored. Any other type with this invoke id is the answer, be it
            // an acknowledgement or an error.
            if (r->apdu.size() >= 3 && (r->apdu[0] & 0xF0) != 0x00 && r->apdu[1] == invoke_)
                return r->apdu;
        }
        return std::nullopt;
    }
    // The address as the sample logs it.
    std::string text() const {
        const NADDRESS a = peer_.address();
        // The last two bytes of the address are the UDP port, high byte first: 0xBA and 0xC0 would
        // give 47808.
        return "10.1.0.3:" + std::to_string(a.mac[4] << 8 | a.mac[5]);
    }
    // The simple acknowledgement expected for the latest subscribe(), ready to be compared with
    // its result.
    Bytes ack() const { return {0x20, invoke_, kSubscribeCov}; }

private:
    tsmltest::UdpPeer peer_{kIp};
    uint8_t invoke_ = 0;
};

// Confirmed notifications of the client, acknowledged as they come.
std::optional<Bytes> acknowledged(DeviceClient& c, uint32_t process, uint32_t type,
                                  uint32_t instance, std::chrono::milliseconds limit) {
    auto m = c.indication(LOW_REQ_CONF_SERV_IND, kConfCovNotification, limit);
    // A notification that could not be acknowledged counts as none. The time remaining is compared
    // with 0, so this serves subscriptions without an end.
    if (!m || !c.acknowledge(*m))
        return std::nullopt;
    return notified_value(*m, process, type, instance, 0);
}

// Subscribers that never answer their confirmed notifications hold up no
// other: a live subscriber hears of every change within a second, the
// silent ones lose their subscriptions after three failures, and the sample
// stops at once on SIGTERM with notifications still outstanding.
TEST(SampleServer, SilentConfirmedSubscribersHoldUpNobody) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    // One second and a single retry let an unanswered notification fail after about two seconds.
    // Three failures in a row then fit well into the twenty seconds allowed below.
    s.settings().dword("Srv", "Apdu_Timeout", 1000).dword("Srv", "Num_Retries", 1);
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    auto live = c.ask(kSubscribeCov, subscription(7, kAnalogValue, 1, true, 0));
    ASSERT_TRUE(live && live->confirm().term_code == kAck) << c.logs();
    // The first notification with the current value is taken here, so that each one in the loop
    // belongs to the write just before it.
    ASSERT_EQ(acknowledged(c, 7, kAnalogValue, 1, 1s), real_value(21.0f)) << c.logs();

    // Held by pointer, so a growing vector does not have to move subscribers with open sockets.
    std::vector<std::unique_ptr<RawSubscriber>> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<RawSubscriber>());
        // All five use the same process and object. Only their UDP ports tell them apart, and each
        // must get a subscription of its own.
        auto answer = silent.back()->subscribe(1, kAnalogValue, 1, true);
        EXPECT_EQ(answer, silent.back()->ack()) << c.logs();
    }
    for (int i = 0; i < 15; ++i) {
        // The values run from 30 to 44 and never repeat, so each write is a change that has to be
        // notified.
        const float value = 30.0f + static_cast<float>(i);
        auto written = c.write(kAnalogValue, 1, kPropPresentValue, real_value(value));
        ASSERT_TRUE(written && written->confirm().term_code == kAck) << c.logs();
        EXPECT_EQ(acknowledged(c, 7, kAnalogValue, 1, 1s), real_value(value))
            << "change " << i << "\n"
            << c.logs();
    }
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            // The log is fetched once per attempt and has to name all five subscribers. One that
            // is missing sends the wait into another round.
            const std::string log = c.log();
            for (const auto& subscriber : silent)
                if (log.find("Sample: subscriber " + subscriber->text() +
                             " dropped after 3 COV notifications in a row unanswered or refused "
                             "(1 subscriptions)") == std::string::npos)
                    return false;
            return true;
        },
        20s))
        << c.logs();
    auto written = c.write(kAnalogValue, 1, kPropPresentValue, real_value(50.0f));
    ASSERT_TRUE(written && written->confirm().term_code == kAck);
    EXPECT_EQ(acknowledged(c, 7, kAnalogValue, 1, 1s), real_value(50.0f)) << "still served";

    // The earlier silent subscribers are dropped by now. This one is added so that the write of
    // 51.0 leaves a notification unanswered at the moment of the stop.
    RawSubscriber late;
    auto answer = late.subscribe(2, kAnalogValue, 1, true);
    EXPECT_EQ(answer, late.ack());
    written = c.write(kAnalogValue, 1, kPropPresentValue, real_value(51.0f));
    ASSERT_TRUE(written && written->confirm().term_code == kAck);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(c.stop_server(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s)
        << "notifications outstanding do not hold up the stop";
}

// One address may hold an eighth of the table (8 of the 64 by default);
// beyond that it is refused and logged, and others still subscribe.
TEST(SampleServer, OneRequesterTakesOnlyItsShareOfSubscriptions) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    RawSubscriber greedy;
    // The process number alone makes these eight separate subscriptions, as address and object
    // stay the same.
    for (uint32_t process = 1; process <= 8; ++process) {
        auto answer = greedy.subscribe(process, kAnalogValue, 1, false);
        ASSERT_EQ(answer, greedy.ack()) << process;
    }
    // An error for the ninth request, hence invoke id 9. Its pair 3 and 19 is the one a full table
    // gives as well, so the log line below is needed to tell the two apart.
    const Bytes refused{0x50, 9, kSubscribeCov, 0x91, 3, 0x91, 19};
    EXPECT_EQ(greedy.subscribe(9, kAnalogValue, 1, false), refused) << s.client.logs();
    EXPECT_NE(s.client.log().find("Sample: SubscribeCOV from " + greedy.text() +
                                  " refused: the requester holds its share of the "
                                  "subscription table"),
              std::string::npos)
        << s.client.log();
    auto other = s.client.ask(kSubscribeCov, subscription(7, kAnalogValue, 1, false, 0));
    ASSERT_TRUE(other) << s.client.logs();
    EXPECT_EQ(other->confirm().term_code, kAck) << "another address still subscribes";
}

// A peer that asks for the segmented object-list twenty times a second and
// never acknowledges a segment holds only its share of the sample's server
// transactions: every ReadProperty of a client beside it is answered.
TEST(SampleServer, UnacknowledgingPeerHoldsOnlyItsShareOfTransactions) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    // A pool of 20 is small enough for the 60 requests to exhaust it if the peer were not held to
    // a share.
    s.settings().dword("Srv", "Srv_Tsm_Pool_Size", 20);
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    tsmltest::UdpPeer greedy(RawSubscriber::kIp);
    const Bytes list_head = property_head(kDevice, kInstance, kPropObjectList);
    // Each request has an invoke id of its own, so none is a repetition of an earlier one and each
    // asks for a new transaction.
    for (uint8_t invoke = 0; invoke < 60; ++invoke) {
        Bytes apdu{0x02, 0x05, invoke, kReadProperty}; // segmented answer accepted
        apdu.insert(apdu.end(), list_head.begin(), list_head.end());
        ASSERT_TRUE(greedy.send(kServerIp, kBipPort, apdu, true));
        // Every other round the client reads beside the peer, 30 reads in all, and each must be
        // answered while the peer's transactions are pending.
        if (invoke % 2 == 0) {
            EXPECT_TRUE(c.read(kDevice, kInstance, kPropObjectName)) << "read " << int{invoke};
        }
        std::this_thread::sleep_for(50ms); // the peer's pace: 20 requests a second
    }
    // Shows that the limit was really reached. Without this line the reads could succeed merely
    // because the pool never ran short.
    EXPECT_NE(c.log().find("TSML: Requester 10.1.0.3:"), std::string::npos) << c.log();
}

// The same peer asking from 16 UDP ports of its address holds only its
// host's share: a client on another address keeps at least 95 % of its
// answers (29 of 30 ReadProperty).
TEST(SampleServer, UnacknowledgingPeerOnManyPortsHoldsOnlyItsHostsShare) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    s.settings().dword("Srv", "Srv_Tsm_Pool_Size", 20);
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    constexpr int kPorts = 16, kReads = 30;
    std::vector<std::unique_ptr<tsmltest::UdpPeer>> greedy;
    for (int i = 0; i < kPorts; ++i)
        greedy.push_back(std::make_unique<tsmltest::UdpPeer>(RawSubscriber::kIp));
    const Bytes list_head = property_head(kDevice, kInstance, kPropObjectList);
    int answered = 0;
    // 60 requests go round 16 ports, so a single port sends no more than four. A limit for each
    // port alone would hardly notice them, which is why the host is counted.
    for (int i = 0; i < 2 * kReads; ++i) {
        Bytes apdu{0x02, 0x05, static_cast<uint8_t>(i), kReadProperty};
        apdu.insert(apdu.end(), list_head.begin(), list_head.end());
        ASSERT_TRUE(greedy[i % kPorts]->send(kServerIp, kBipPort, apdu, true));
        if (i % 2 == 1 && c.read(kDevice, kInstance, kPropObjectName))
            ++answered;
        std::this_thread::sleep_for(50ms); // the peer's pace: 20 requests a second
    }
    // The division is done in whole numbers: 30 * 95 / 100 gives 28, and the added 1 makes it the
    // 29 answers required.
    EXPECT_GE(answered, kReads * 95 / 100 + 1) << c.logs();
    EXPECT_NE(c.log().find("TSML: Host of requester 10.1.0.3:"), std::string::npos) << c.log();
}

// The service ends (killed, or stopped) and comes back: the sample notices,
// says so once, and serves its device again without being touched.
TEST(SampleServer, ServesAgainAfterTheServiceRestarts) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    ASSERT_TRUE(c.read(kDevice, kInstance, kPropObjectName)) << c.logs();
    const std::string lost =
        "Sample: lost the link to the service; device 4321 starts again when the service is back";
    const std::string again = "Sample: device 4321 serves again";
    // The log keeps the lines of earlier rounds, so after the second restart exactly two of each
    // message are expected.
    size_t restarts = 0;
    for (int signo : {SIGKILL, SIGTERM}) {
        ASSERT_TRUE(c.restart_server_service(signo)) << signo << "\n" << c.logs();
        ++restarts;
        // Compares for equality: a sample that reported its return twice for one restart would
        // fail here.
        EXPECT_TRUE(plxtest::wait_until(
            [&] { return plxtest::occurrences(c.log(), again) == restarts; }, 15s))
            << signo << "\n"
            << c.logs();
        EXPECT_TRUE(c.read(kDevice, kInstance, kPropObjectName)) << signo << "\n" << c.logs();
        EXPECT_EQ(plxtest::occurrences(c.log(), lost), restarts) << "one line for each loss";
    }
    EXPECT_EQ(c.stop_server(), 0);
}

// The sample client waiting for a device when the service dies: it says so
// on standard error and ends with its own exit code, for a listing and a
// read alike.
TEST(SampleClient, ReportsTheLostService) {
    RUN_INSIDE_NAMESPACE();
    const std::vector<std::vector<std::string>> commands{{"list", "999"},
                                                         {"read", "999", "0", "1", "85"}};
    for (const auto& command : commands) {
        // Each command gets a fresh service, because the one before was killed.
        Node node(kServerIp);
        ASSERT_TRUE(node.start()) << node.log();
        std::vector<std::string> argv{(plxtest::build_dir() / "bin" / "plxbrowse").string()};
        argv.insert(argv.end(), command.begin(), command.end());
        const std::string err = node.env.file("plxbrowse.err");
        const pid_t browse = plxtest::spawn_tied(argv, err);
        ASSERT_GT(browse, 0);
        // The service may only be killed once the client's registration shows in its log. Earlier,
        // the client would fail to connect and not lose a connection.
        ASSERT_TRUE(plxtest::wait_until([&] {
            return node.log().find("register request from a Pelorix") != std::string::npos;
        })) << node.log();
        ASSERT_TRUE(node.service.signal(SIGKILL));
        ASSERT_TRUE(node.service.wait_exit());
        int status = -1;
        // Polls without blocking, so a client that hangs fails the test after five seconds. The
        // successful call also collects the child and its status.
        EXPECT_TRUE(
            plxtest::wait_until([&] { return waitpid(browse, &status, WNOHANG) == browse; }, 5s))
            << command[0];
        // A client ended by a signal would not count: it has to exit by itself, with code 4.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << command[0] << " " << status;
        EXPECT_NE(plxtest::slurp(err).find("plxbrowse: lost the connection to the service"),
                  std::string::npos)
            << command[0] << "\n"
            << plxtest::slurp(err);
    }
}

Bytes reinitialize(uint8_t state, const std::string& password) {
    Bytes out{0x09, state};
    // Without a password the parameter is left out altogether and not sent as an empty string.
    // Otherwise the length counts the character set byte too: 6 letters give 7.
    if (!password.empty()) {
        out.insert(out.end(), {0x1D, static_cast<uint8_t>(password.size() + 1), 0x00});
        out.insert(out.end(), password.begin(), password.end());
    }
    return out;
}

TEST(SampleServer, ReinitializeDeviceNeedsThePassword) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    // The digest of "secret", as sha256sum prints it but in capitals.
    s.settings().string("Sample", "Reinit_Password_Sha256",
                        "2BB80D537B1DA3E38BD30361AA855686BDE0EACD7162FEF6A25FE97BF527A25B");
    ASSERT_TRUE(s.start()) << s.client.logs();
    DeviceClient& c = s.client;
    struct Case {
        uint8_t state;
        std::string password;
        uint16_t term;
        Bytes data;
    };
    // State 1 is the warm start and 0 the cold start, as the log lines below confirm. The refused
    // cases miss by one capital, by a trailing space, or have no password at all, so the
    // comparison must be exact.
    const Case cases[] = {
        {1, "secret", kAck, {}},
        {0, "secret", kAck, {}},
        {1, "Secret", kError, error_of(4, 26)},
        {1, "secret ", kError, error_of(4, 26)},
        {1, "", kError, error_of(4, 26)},
    };
    for (const Case& k : cases) {
        auto m = c.ask(kReinitializeDevice, reinitialize(k.state, k.password));
        ASSERT_TRUE(m) << c.logs();
        EXPECT_EQ(m->confirm().term_code, k.term) << "'" << k.password << "'";
        EXPECT_EQ(m->data, k.data) << "'" << k.password << "'";
    }
    // Each accepted state leaves a line of its own, and the read that follows shows that neither
    // of them took the device away.
    EXPECT_NE(c.log().find("Sample: ReinitializeDevice warmstart accepted"), std::string::npos);
    EXPECT_NE(c.log().find("Sample: ReinitializeDevice coldstart accepted"), std::string::npos);
    EXPECT_TRUE(c.read(kDevice, kInstance, kPropObjectName)) << "still serving";
}

TEST(SampleServer, ReinitializeDeviceIsRefusedWithoutAPasswordSet) {
    RUN_INSIDE_NAMESPACE();
    Sample s;
    ASSERT_TRUE(s.start()) << s.client.logs();
    // With no digest configured nothing may match, neither a missing password nor one that another
    // configuration accepts. The error is the same as for a wrong password.
    for (const char* password : {"", "secret"}) {
        auto m = s.client.ask(kReinitializeDevice, reinitialize(1, password));
        ASSERT_TRUE(m) << s.client.logs();
        EXPECT_EQ(m->confirm().term_code, kError);
        EXPECT_EQ(m->data, error_of(4, 26));
    }
}

} // namespace
