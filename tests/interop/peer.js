'use strict';
// The independent BACnet peer of the interoperability tests and of `make run`:
// @bacnet-js/client on UDP port 47808 of its own address, doing one exchange
// per run and printing what came back as plain lines that the tests read.
//
//   node peer.js COMMAND ARGS...   (NODE_PATH names the installed node_modules)
//
// Every run ends within its own time limit; the exit status is 0 when the
// exchange got an answer (an error answer included) and 1 otherwise.

const Bacnet = require('@bacnet-js/client');
const BacnetClient = Bacnet.default;
const npdu = require('@bacnet-js/client/dist/lib/npdu');
const apdu = require('@bacnet-js/client/dist/lib/apdu');
const services = require('@bacnet-js/client/dist/lib/services');

const ALL_PROPERTIES = 8;
const OBJECT_LIST = 76;
const OBJECT_NAME = 77;
const PRESENT_VALUE = 85;
const DEVICE = 8;
const TYPE_NAMES = {
    0: 'analog-input', 1: 'analog-output', 2: 'analog-value', 3: 'binary-input',
    4: 'binary-output', 5: 'binary-value', 8: 'device', 13: 'multistate-input',
    14: 'multistate-output', 15: 'notification-class', 19: 'multistate-value',
};

const [, , command, ...args] = process.argv;
const client = new BacnetClient({
    apduTimeout: Number(process.env.PEER_APDU_TIMEOUT || 3000),
    broadcastAddress: process.env.PEER_BROADCAST || '255.255.255.255',
});
client.on('error', (err) => {
    console.log(`transport-error ${err.message}`);
    process.exit(1);
});

function receiver(address) {
    return { address };
}

// One application value as text: enumerated and numbers as digits, texts
// quoted, object identifiers as TYPE:INSTANCE, bit strings as 0 and 1.
function valueText(v) {
    if (v === null || v === undefined) return 'null';
    const value = v.value;
    if (value === null || value === undefined) return 'null';
    if (typeof value === 'object' && 'type' in value && 'instance' in value)
        return `${value.type}:${value.instance}`;
    if (typeof value === 'object' && 'bitsUsed' in value) {
        let bits = '';
        for (let i = 0; i < value.bitsUsed; i++)
            bits += (value.value[i >> 3] >> (i & 7)) & 1;
        return bits;
    }
    if (typeof value === 'string') return JSON.stringify(value);
    if (value instanceof Date) return value.toISOString();
    if (Array.isArray(value)) return `[${value.map(valueText).join(',')}]`;
    if (typeof value === 'number') return Number.isInteger(value) ? `${value}` : `${+value.toFixed(4)}`;
    if (typeof value === 'object') return JSON.stringify(value);
    return `${value}`;
}

function valuesText(values) {
    return values.map(valueText).join(',');
}

// A failed request as one line: the error class and code, or the abort.
function failureText(err) {
    const e = /Class:(\d+) - Code:(\d+)/.exec(err.message);
    if (e) return `error class=${e[1]} code=${e[2]}`;
    const a = /BacnetAbort - Reason:(\d+)/.exec(err.message);
    if (a) return `abort reason=${a[1]}`;
    return `failed ${err.message}`;
}

function objectId(type, instance) {
    return { type: Number(type), instance: Number(instance) };
}

function wait(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Who-Is, then the I-Am of every device that answered within the time.
async function discover(seconds, low, high) {
    const seen = new Map();
    client.on('iAm', (msg) => {
        const p = msg.payload;
        const key = `${p.deviceId}`;
        if (!seen.has(key)) {
            seen.set(key, true);
            console.log(`i-am device=${p.deviceId} address=${msg.header.sender.address} ` +
                `max-apdu=${p.maxApdu} segmentation=${p.segmentation} vendor=${p.vendorId}`);
        }
    });
    const range = low !== undefined ? { lowLimit: Number(low), highLimit: Number(high) } : {};
    client.whoIs(range);
    await wait(Number(seconds || 2) * 1000);
    return seen.size > 0;
}

// Who-Has by object name, then every I-Have within the time.
async function whoHas(name, seconds) {
    let answered = false;
    client.on('iHave', (msg) => {
        const p = msg.payload;
        answered = true;
        console.log(`i-have device=${p.deviceId.type}:${p.deviceId.instance} ` +
            `object=${p.objectId.type}:${p.objectId.instance} name=${JSON.stringify(p.objectName)}`);
    });
    const buffer = client._getApduBuffer();
    npdu.encode(buffer, Bacnet.NpduControlPriority.NORMAL_MESSAGE, undefined, null, 255,
        Bacnet.NetworkLayerMessageType.WHO_IS_ROUTER_TO_NETWORK, 0);
    apdu.encodeUnconfirmedServiceRequest(buffer, Bacnet.PduType.UNCONFIRMED_REQUEST,
        Bacnet.UnconfirmedServiceChoice.WHO_HAS);
    services.WhoHas.encode(buffer, undefined, undefined, undefined, name);
    client.sendBvlc(null, buffer);
    await wait(Number(seconds || 2) * 1000);
    return answered;
}

async function readProperty(address, type, instance, property, index) {
    const options = index !== undefined ? { arrayIndex: Number(index) } : {};
    const r = await client.readProperty(receiver(address), objectId(type, instance),
        Number(property), options);
    return r.values;
}

async function read(address, type, instance, property, index) {
    try {
        const values = await readProperty(address, type, instance, property, index);
        console.log(`value ${valuesText(values)}`);
    } catch (err) {
        console.log(failureText(err));
    }
    return true;
}

// ReadPropertyMultiple of every property of one object (`all`), or of the
// properties named.
async function readMultiple(address, type, instance, ...properties) {
    const ids = properties.length ? properties.map(Number) : [ALL_PROPERTIES];
    try {
        const r = await client.readPropertyMultiple(receiver(address), [{
            objectId: objectId(type, instance),
            properties: ids.map((id) => ({ id, index: 0xFFFFFFFF })),
        }]);
        for (const object of r.values)
            for (const p of object.values) {
                const v = p.value;
                const first = v && v[0] && v[0].value;
                if (first && typeof first === 'object' && 'errorClass' in first)
                    console.log(`property ${p.id} error class=${first.errorClass} code=${first.errorCode}`);
                else
                    console.log(`property ${p.id} ${valuesText(v)}`);
            }
    } catch (err) {
        console.log(failureText(err));
    }
    return true;
}

// WriteProperty of one value (application tag and text), or of NULL to
// relinquish, at a priority.
async function write(address, type, instance, property, tag, text, priority) {
    const value = tag === 'null' ? { type: Bacnet.ApplicationTag.NULL, value: null }
        : { type: Number(tag), value: Number(text) };
    try {
        await client.writeProperty(receiver(address), objectId(type, instance), Number(property),
            [value], { priority: Number(priority) });
        console.log('ack');
    } catch (err) {
        console.log(failureText(err));
    }
    return true;
}

async function communicationControl(address, duration, state, password) {
    const options = password ? { password } : {};
    try {
        await client.deviceCommunicationControl(receiver(address), Number(duration), Number(state),
            options);
        console.log('ack');
    } catch (err) {
        console.log(failureText(err));
    }
    return true;
}

async function reinitialize(address, state, password) {
    const options = password ? { password } : {};
    try {
        await client.reinitializeDevice(receiver(address), Number(state), options);
        console.log('ack');
    } catch (err) {
        console.log(failureText(err));
    }
    return true;
}

// SubscribeCOV, then the notifications that come within the time; confirmed
// ones are acknowledged. With a value, the object's present-value is
// commanded to it (a REAL at priority 8) after the first notification, and
// the run ends once the change has been notified (or the time is over).
async function subscribe(address, type, instance, confirmed, lifetime, seconds, value) {
    let commanded = null;
    let notified;
    const changed = new Promise((resolve) => { notified = resolve; });
    const shows = (p, wanted) => p.values.some((v) => v.property.id === PRESENT_VALUE &&
        Math.abs(Number(v.value[0] && v.value[0].value) - wanted) < 1e-3);
    const print = (kind) => (msg) => {
        const p = msg.payload;
        const values = p.values.map((v) => `${v.property.id}=${valuesText(v.value)}`).join(' ');
        const device = p.initiatingDeviceId;
        console.log(`${kind} process=${p.subscriberProcessId} ` +
            `device=${device.type}:${device.instance} ` +
            `object=${p.monitoredObjectId.type}:${p.monitoredObjectId.instance} ` +
            `remaining=${p.timeRemaining} ${values}`);
        if (kind === 'confirmed-notification')
            client.simpleAckResponse(msg.header.sender, msg.service, msg.invokeId);
        if (value === undefined) return;
        if (commanded === null)
            commanded = write(address, type, instance, PRESENT_VALUE, Bacnet.ApplicationTag.REAL,
                value, 8);
        else if (shows(p, Number(value)))
            notified();
    };
    client.on('covNotify', print('confirmed-notification'));
    client.on('covNotifyUnconfirmed', print('unconfirmed-notification'));
    try {
        await client.subscribeCov(receiver(address), objectId(type, instance), 7, false,
            confirmed === '1', Number(lifetime));
        console.log('ack');
    } catch (err) {
        console.log(failureText(err));
        return true;
    }
    await Promise.race([wait(Number(seconds || 3) * 1000), changed]);
    await commanded;
    return true;
}

// The kind of one answer PDU as a line: ack, complex-ack, the error's class
// and code, or the reason of a reject or an abort.
function answerText(pdu) {
    switch (pdu[0] & 0xF0) {
    case Bacnet.PduType.SIMPLE_ACK: return 'ack';
    case Bacnet.PduType.COMPLEX_ACK: return 'complex-ack';
    case Bacnet.PduType.ERROR:
        return pdu[3] === 0x91 && pdu[5] === 0x91 ? `error class=${pdu[4]} code=${pdu[6]}`
            : 'error';
    case Bacnet.PduType.REJECT: return `reject reason=${pdu[2]}`;
    case Bacnet.PduType.ABORT: return `abort reason=${pdu[2]}`;
    default: return `pdu ${pdu[0]}`;
    }
}

// One confirmed request written by hand, its APDU given as hex octets (the
// invoke ID in its third octet), for what the library cannot send; the
// answer's kind as one line.
async function raw(address, hex) {
    const octets = Buffer.from(hex.replace(/\s+/g, ''), 'hex');
    const invokeId = octets[2];
    const answered = new Promise((resolve) => {
        const handle = client._handlePdu.bind(client);
        client._handlePdu = (buffer, offset, length, header) => {
            const answer = (buffer[offset] & 0xF0) >= Bacnet.PduType.SIMPLE_ACK;
            if (answer && buffer[offset + 1] === invokeId)
                resolve(answerText(buffer.subarray(offset, offset + length)));
            handle(buffer, offset, length, header);
        };
    });
    const buffer = client._getApduBuffer(receiver(address));
    npdu.encode(buffer, Bacnet.NpduControlPriority.NORMAL_MESSAGE |
        Bacnet.NpduControlBit.EXPECTING_REPLY, receiver(address));
    octets.copy(buffer.buffer, buffer.offset);
    buffer.offset += octets.length;
    client.sendBvlc(receiver(address), buffer);
    const limit = wait(Number(process.env.PEER_APDU_TIMEOUT || 3000)).then(() => 'timeout');
    const text = await Promise.race([answered, limit]);
    console.log(text);
    return text !== 'timeout';
}

// The device's objects and their names and present values, as a table.
async function list(address, device) {
    const objects = await readProperty(address, DEVICE, device, OBJECT_LIST);
    console.log(`objects ${objects.length}`);
    console.log(`${'object'.padEnd(26)} | ${'name'.padEnd(32)} | present-value`);
    for (const o of objects) {
        const id = o.value;
        const name = await readProperty(address, id.type, id.instance, OBJECT_NAME)
            .then(valuesText, () => '-');
        const value = await readProperty(address, id.type, id.instance, PRESENT_VALUE)
            .then(valuesText, () => '-');
        const type = TYPE_NAMES[id.type] || `type-${id.type}`;
        console.log(`${`${type} ${id.instance}`.padEnd(26)} | ${name.padEnd(32)} | ${value}`);
    }
    return true;
}

// The objects of the peer's own device: for each object, its properties'
// application values; the writable ones name the application tag a write
// must carry. Beyond the four objects of its own, a count above four adds
// analog values 2 and up until the device has that many objects.
function deviceObjects(instance, count) {
    const T = Bacnet.ApplicationTag;
    const id = (type, number) => ({ type: T.OBJECTIDENTIFIER, value: { type, instance: number } });
    const text = (value) => [{ type: T.CHARACTER_STRING, value }];
    const enumerated = (value) => [{ type: T.ENUMERATED, value }];
    const real = (value) => [{ type: T.REAL, value }];
    const unsigned = (value) => [{ type: T.UNSIGNED_INTEGER, value }];
    // Status-flags, event-state and out-of-service of a point in service.
    const normal = {
        111: [{ type: T.BIT_STRING, value: { bitsUsed: 4, value: [0] } }],
        36: enumerated(0),
        81: [{ type: T.BOOLEAN, value: false }],
    };
    const members = [[DEVICE, instance], [2, 1], [0, 1], [5, 1]];
    const extra = [];
    for (let number = 2; members.length + extra.length < count; number++)
        extra.push([2, number]);
    const object = (type, number, name, properties) => [`${type}:${number}`, {
        values: { 75: [id(type, number)], 77: text(name), 79: enumerated(type), ...properties },
        writable: {},
    }];
    const objects = new Map([
        object(DEVICE, instance, 'Peer device', {
            76: members.concat(extra).map(([type, number]) => id(type, number)),
            112: enumerated(0),
            120: unsigned(260), 121: text('bacnet-js peer'), 98: unsigned(1), 139: unsigned(12),
            62: unsigned(1476), 107: enumerated(3), 11: unsigned(3000), 73: unsigned(0),
        }),
        object(2, 1, 'Peer setpoint', { 85: real(20.5), 117: enumerated(62), ...normal }),
        object(0, 1, 'Peer outside air', { 85: real(7.25), 117: enumerated(62), ...normal }),
        object(5, 1, 'Peer pump', { 85: enumerated(1), ...normal }),
        ...extra.map(([type, number]) => object(type, number, `Peer point ${number}`,
            { 85: real(number), 117: enumerated(62), ...normal })),
    ]);
    objects.get('2:1').writable[PRESENT_VALUE] = T.REAL;
    objects.get('5:1').writable[PRESENT_VALUE] = T.ENUMERATED;
    return objects;
}

// Error classes and codes the device answers with.
const UNKNOWN_OBJECT = [1, 31], UNKNOWN_PROPERTY = [2, 32], NOT_AN_ARRAY = [2, 50];
const INVALID_INDEX = [2, 42], WRITE_DENIED = [2, 40], INVALID_TYPE = [2, 9];

// The values of a property at an array index (every element without one),
// or the error.
function propertyAnswer(objects, request) {
    const object = objects.get(`${request.objectId.type}:${request.objectId.instance}`);
    if (!object) return { error: UNKNOWN_OBJECT };
    const values = object.values[request.property.id];
    if (!values) return { error: UNKNOWN_PROPERTY };
    const index = request.property.index;
    if (index === 0xFFFFFFFF) return { values };
    if (request.property.id !== OBJECT_LIST) return { error: NOT_AN_ARRAY };
    if (index === 0)
        return { values: [{ type: Bacnet.ApplicationTag.UNSIGNED_INTEGER, value: values.length }] };
    if (index > values.length) return { error: INVALID_INDEX };
    return { values: [values[index - 1]] };
}

// Octets of the largest APDU a requester accepts, from its request's code.
const APDU_SIZES = [50, 128, 206, 480, 1024, 1476];
const OWN_MAX_APDU = 1476;
const ABORT_SEGMENTATION_NOT_SUPPORTED = 4;
const SERVER_BIT = 1;

// Whether a ReadProperty answer fits one APDU of the requester: the device
// does not segment.
function fitsOneApdu(msg, r, values) {
    const scratch = { buffer: Buffer.alloc(65536), offset: 0 };
    apdu.encodeComplexAck(scratch, Bacnet.PduType.COMPLEX_ACK,
        Bacnet.ConfirmedServiceChoice.READ_PROPERTY, msg.invokeId);
    services.ReadProperty.encodeAcknowledge(scratch, r.objectId, r.property.id, r.property.index,
        values);
    return scratch.offset <= Math.min(APDU_SIZES[msg.maxApdu] || 50, OWN_MAX_APDU);
}

function abortResponse(receiver, invokeId, reason) {
    const buffer = client._getApduBuffer(receiver);
    npdu.encode(buffer, Bacnet.NpduControlPriority.NORMAL_MESSAGE, receiver);
    apdu.encodeAbort(buffer, Bacnet.PduType.ABORT | SERVER_BIT, invokeId, reason);
    client.sendBvlc(receiver, buffer);
}

// The outcome of a write: the new value stored, or the error.
function writeAnswer(objects, request) {
    const object = objects.get(`${request.objectId.type}:${request.objectId.instance}`);
    if (!object) return { error: UNKNOWN_OBJECT };
    const property = request.value.property;
    if (!object.values[property.id]) return { error: UNKNOWN_PROPERTY };
    const tag = object.writable[property.id];
    if (tag === undefined) return { error: WRITE_DENIED };
    const values = request.value.value;
    if (property.index !== 0xFFFFFFFF) return { error: NOT_AN_ARRAY };
    if (values.length !== 1 || values[0].type !== tag) return { error: INVALID_TYPE };
    object.values[property.id] = [{ type: tag, value: values[0].value }];
    return { values: object.values[property.id] };
}

// A device of its own: I-Am to a Who-Is whose range holds the instance,
// answers to ReadProperty and WriteProperty, one line printed for each
// request; until SIGTERM or the seconds have passed. It never segments: an
// answer longer than one APDU is an Abort segmentation-not-supported. With
// a count, the device has that many objects.
async function device(instance, seconds, count) {
    const number = Number(instance);
    const objects = deviceObjects(number, Number(count || 4));
    const T = Bacnet.ConfirmedServiceChoice;
    client.on('whoIs', (msg) => {
        const { lowLimit, highLimit } = msg.payload;
        if (lowLimit !== undefined && (number < lowLimit || number > highLimit)) return;
        console.log(`who-is from ${msg.header.sender.address}`);
        client.iAmResponse(null, number, Bacnet.Segmentation.NO_SEGMENTATION, 260);
    });
    client.on('readProperty', (msg) => {
        const r = msg.payload;
        const answer = propertyAnswer(objects, r);
        const index = r.property.index === 0xFFFFFFFF ? '' : `[${r.property.index}]`;
        const whole = answer.error || fitsOneApdu(msg, r, answer.values);
        console.log(`read ${r.objectId.type}:${r.objectId.instance} ${r.property.id}${index} ` +
            (answer.error ? `error ${answer.error.join(':')}`
                : whole ? valuesText(answer.values) : 'abort segmentation-not-supported'));
        if (!whole)
            abortResponse(msg.header.sender, msg.invokeId, ABORT_SEGMENTATION_NOT_SUPPORTED);
        else if (answer.error)
            client.errorResponse(msg.header.sender, T.READ_PROPERTY, msg.invokeId,
                ...answer.error);
        else
            client.readPropertyResponse(msg.header.sender, msg.invokeId, r.objectId, r.property,
                answer.values);
    });
    client.on('writeProperty', (msg) => {
        const r = msg.payload;
        const answer = writeAnswer(objects, r);
        console.log(`write ${r.objectId.type}:${r.objectId.instance} ${r.value.property.id} ` +
            `${valuesText(r.value.value)} priority=${r.value.priority} ` +
            (answer.error ? `error ${answer.error.join(':')}` : 'stored'));
        if (answer.error)
            client.errorResponse(msg.header.sender, T.WRITE_PROPERTY, msg.invokeId,
                ...answer.error);
        else
            client.simpleAckResponse(msg.header.sender, T.WRITE_PROPERTY, msg.invokeId);
    });
    await new Promise((resolve) => client.on('listening', resolve));
    console.log(`device ${number} ready`);
    await new Promise((resolve) => {
        process.on('SIGTERM', resolve);
        setTimeout(resolve, Number(seconds || 30) * 1000);
    });
    console.log(`device ${number} stops`);
    return true;
}

const commands = {
    discover, 'who-has': whoHas, read, rpm: readMultiple, write,
    dcc: communicationControl, reinit: reinitialize, subscribe, list, device, raw,
};

async function main() {
    const run = commands[command];
    if (!run) {
        console.log(`usage: peer.js ${Object.keys(commands).join('|')} ARGS...`);
        return false;
    }
    return run(...args);
}

const limit = setTimeout(() => {
    console.log('timeout');
    process.exit(1);
}, Number(process.env.PEER_TIME_LIMIT || 60) * 1000);

main().then((ok) => {
    clearTimeout(limit);
    client.close();
    process.exit(ok ? 0 : 1);
}, (err) => {
    console.log(failureText(err));
    client.close();
    process.exit(1);
});
