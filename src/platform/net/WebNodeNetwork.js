// The web build's network under node, on a worker thread of its own: the transfers of the
// engine's fetches and the development host's picture servers. The game's thread runs whole
// scenario scripts without returning to node's event loop, so neither a reply nor a request
// would ever be handled there; here they are, as on the desktop's curl and server threads.
// Finished fetches go back over `workerData.port`, which the game's thread reads without its
// event loop (receiveMessageOnPort).
'use strict';
const http = require('http');
const https = require('https');
const { parentPort, workerData } = require('worker_threads');

const results = workerData.port;
const running = new Map(); // ticket -> stop()
const servers = new Map(); // id -> http.Server
const maxRedirects = 3;

// The texts are those of the desktop's libcurl for the same failure.
function transportError(err, url, started) {
    const ms = Date.now() - started;
    switch (err.code) {
    case 'ECONNREFUSED':
        return `Failed to connect to ${url.hostname} port ${url.port || (url.protocol === 'https:' ? 443 : 80)} ` +
               `after ${ms} ms: Couldn't connect to server`;
    case 'ENOTFOUND':
    case 'EAI_AGAIN':
        return `Could not resolve host: ${url.hostname}`;
    case 'ECONNRESET':
        return 'Recv failure: Connection reset by peer';
    default:
        return err.code && err.code.startsWith('ERR_TLS') || /certificate/i.test(err.message)
                   ? `SSL certificate problem: ${err.message}`
                   : err.message;
    }
}

function fetchOne({ ticket, url, connectMs, transferMs, maxBytes, userAgent }) {
    const started = Date.now();
    let request = null;
    let status = 0;
    let received = 0;
    let connectTimer = null;
    const finish = (message) => {
        if (!running.has(ticket)) return;
        running.delete(ticket);
        clearTimeout(transferTimer);
        clearTimeout(connectTimer);
        if (request) request.destroy();
        results.postMessage({ ticket, status, ...message });
    };
    const fail = (error) => finish({ error });
    const transferTimer = setTimeout(
        () => fail(`Operation timed out after ${Date.now() - started} milliseconds with ${received} bytes received`),
        transferMs);
    running.set(ticket, () => {
        running.delete(ticket);
        clearTimeout(transferTimer);
        clearTimeout(connectTimer);
        if (request) request.destroy();
    });

    const go = (address, hops) => {
        let target;
        try {
            target = new URL(address);
        } catch {
            return fail('URL using bad/illegal format or missing URL');
        }
        if (target.protocol !== 'http:' && target.protocol !== 'https:')
            return fail(`Protocol "${target.protocol.slice(0, -1)}" not supported or disabled`);
        const secure = target.protocol === 'https:';
        clearTimeout(connectTimer);
        connectTimer = setTimeout(() => fail(`Connection timed out after ${Date.now() - started} milliseconds`),
                                  connectMs);
        const hop = (secure ? https : http).get(target, { headers: { 'User-Agent': userAgent }, agent: false });
        request = hop;
        hop.on('socket', (socket) => {
            socket.once(secure ? 'secureConnect' : 'connect', () => clearTimeout(connectTimer));
        });
        // A hop left for a redirect may still report its closing.
        hop.on('error', (err) => hop === request && fail(transportError(err, target, started)));
        hop.on('response', (reply) => {
            status = reply.statusCode;
            if ([301, 302, 303, 307, 308].includes(status) && reply.headers.location) {
                reply.resume();
                if (hops === maxRedirects) return fail(`Maximum (${maxRedirects}) redirects followed`);
                let next;
                try {
                    next = new URL(reply.headers.location, target).href;
                } catch {
                    return fail('URL using bad/illegal format or missing URL');
                }
                hop.destroy();
                return go(next, hops + 1);
            }
            const tooLarge = () => fail(`the reply is larger than ${maxBytes} bytes`);
            const size = Number(reply.headers['content-length']);
            if (size > maxBytes) return tooLarge();
            const chunks = [];
            reply.on('data', (chunk) => {
                // Checked as the bytes arrive: a reply without Content-Length is cut off here.
                if (received + chunk.length > maxBytes) return tooLarge();
                received += chunk.length;
                chunks.push(chunk);
            });
            reply.on('end', () => finish({ body: new Uint8Array(Buffer.concat(chunks)) }));
            reply.on('aborted', () => {
                fail(Number.isFinite(size) ? `transfer closed with ${size - received} bytes remaining to read`
                                           : 'transfer closed before the reply was complete');
            });
        });
    };
    go(url, 0);
}

// Serves `files` (name -> bytes) on 127.0.0.1 at a free port, by their bare names, one
// request a connection, and tells the game's thread the port through `slot`.
function serve({ id, files, slot }) {
    const server = http.createServer((req, res) => {
        res.setHeader('Connection', 'close');
        const name = req.url.startsWith('/') ? req.url.slice(1).split('?')[0] : null;
        if (name === null) res.writeHead(400);
        else if (req.method !== 'GET') res.writeHead(405);
        else if (!Object.hasOwn(files, name)) res.writeHead(404);
        else {
            res.writeHead(200, { 'Content-Type': name.endsWith('.png') ? 'image/png' : 'image/jpeg',
                                 'Content-Length': files[name].length });
            return res.end(Buffer.from(files[name]));
        }
        res.end();
    });
    // A second for the request, five for the answer, as the desktop's server allows.
    server.headersTimeout = 1000;
    server.requestTimeout = 1000;
    server.maxConnections = 64;
    server.on('connection', (socket) => socket.setTimeout(5000, () => socket.destroy()));
    const tell = (value) => {
        Atomics.store(slot, 0, value);
        Atomics.notify(slot, 0);
    };
    server.on('error', () => tell(-1));
    server.listen(0, '127.0.0.1', () => tell(server.address().port));
    servers.set(id, server);
}

parentPort.on('message', (m) => {
    switch (m.kind) {
    case 'fetch':
        return fetchOne(m);
    case 'cancel':
        return running.get(m.ticket)?.();
    case 'serve':
        return serve(m);
    case 'unserve':
        servers.get(m.id)?.close();
        return servers.delete(m.id);
    }
});
