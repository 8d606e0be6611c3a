// The web build's network worker under node (src/platform/net/WebNodeNetwork.js), driven as
// the game's thread drives it, against a loopback server: each way a fetch can end, with the
// limits and texts of the desktop's libcurl backend, and its picture server.
'use strict';
const assert = require('node:assert');
const http = require('node:http');
const path = require('node:path');
const test = require('node:test');
const { Worker, MessageChannel, receiveMessageOnPort } = require('node:worker_threads');

const MiB = 1 << 20;

function startWorker() {
    const channel = new MessageChannel();
    const worker = new Worker(path.join(__dirname, '../../src/platform/net/WebNodeNetwork.js'),
                              { workerData: { port: channel.port2 }, transferList: [channel.port2] });
    return { worker, results: channel.port1 };
}

// The result of `ticket`, read as the game's thread reads it (receiveMessageOnPort); this
// thread's event loop runs the test's server meanwhile.
async function resultOf(results, ticket) {
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline) {
        const m = receiveMessageOnPort(results);
        if (m && m.message.ticket === ticket) return m.message;
        if (!m) await new Promise((resolve) => setTimeout(resolve, 5));
    }
    throw new Error(`no result for ${ticket}`);
}

function server() {
    const s = http.createServer((req, res) => {
        const [, what, arg] = req.url.split('/');
        const n = Number(arg);
        switch (what) {
        case 'hello': return res.end('hello');
        case 'agent': return res.end(req.headers['user-agent']);
        case 'fail': res.writeHead(500); return res.end('broken');
        case 'stall': return; // never answers
        case 'trickle': {
            res.writeHead(200, { 'Content-Length': 100 });
            const drip = setInterval(() => res.write('x'), 50);
            return res.on('close', () => clearInterval(drip));
        }
        case 'sized':
            res.writeHead(200, { 'Content-Length': n });
            return res.end(Buffer.alloc(n, 'x'));
        case 'chunked': // no Content-Length
            for (let i = 0; i < n; i += 65536) res.write(Buffer.alloc(Math.min(65536, n - i), 'x'));
            return res.end();
        case 'cut':
            res.writeHead(200, { 'Content-Length': 100 });
            res.write('x'.repeat(10));
            return setTimeout(() => res.socket.destroy(), 20);
        case 'to-file': res.writeHead(302, { Location: 'file:///etc/passwd' }); return res.end();
        case 'hop':
            if (n === 0) return res.end('arrived');
            res.writeHead(302, { Location: `/hop/${n - 1}` });
            return res.end();
        default: res.writeHead(404); return res.end();
        }
    });
    return new Promise((resolve) => s.listen(0, '127.0.0.1', () => resolve(s)));
}

test('each way a fetch ends, with the desktop backend\'s limits and texts', async () => {
    const s = await server();
    const base = `http://127.0.0.1:${s.address().port}`;
    const closed = await new Promise((resolve) => {
        const c = http.createServer().listen(0, '127.0.0.1', () => {
            const port = c.address().port;
            c.close(() => resolve(port));
        });
    });
    const text = { connectMs: 5000, transferMs: 15000, maxBytes: MiB };
    const picture = { ...text, maxBytes: 8 * MiB };
    const rows = [ // url, limits, status, error fragment ('' for a complete reply), body size
        ['/hello', text, 200, '', 5],
        ['/fail', text, 500, '', 6], // a complete reply: the engine calls it "HTTP 500"
        ['/nowhere', text, 404, '', 0],
        ['/stall', { ...text, transferMs: 300 }, 0, 'Operation timed out after', 0],
        ['/trickle', { ...text, transferMs: 300 }, 200, 'bytes received', 0],
        [`/chunked/${2 * MiB}`, text, 200, 'the reply is larger than 1048576 bytes', 0],
        [`/chunked/${2 * MiB}`, picture, 200, '', 2 * MiB],
        [`/chunked/${10 * MiB}`, picture, 200, 'the reply is larger than 8388608 bytes', 0],
        [`/sized/${2 * MiB}`, text, 200, 'the reply is larger than 1048576 bytes', 0],
        [`/sized/${MiB}`, text, 200, '', MiB],
        ['/cut', text, 200, 'transfer closed with 90 bytes remaining to read', 0],
        ['/to-file', text, 302, 'Protocol "file" not supported or disabled', 0],
        ['/hop/3', text, 200, '', 7],
        ['/hop/4', text, 302, 'Maximum (3) redirects followed', 0],
        [`http://127.0.0.1:${closed}/`, text, 0, `Failed to connect to 127.0.0.1 port ${closed} after`, 0],
    ];
    const { worker, results } = startWorker();
    try {
        let ticket = 0;
        for (const [url, limits, status, error, size] of rows) {
            ++ticket;
            worker.postMessage({ kind: 'fetch', ticket, url: url.startsWith('/') ? base + url : url,
                                 ...limits, userAgent: 'caseroll/test' });
            const r = await resultOf(results, ticket);
            assert.strictEqual(r.status, status, url);
            if (error) {
                assert.ok(r.error && r.error.includes(error), `${url}: ${r.error}`);
                assert.strictEqual(r.body, undefined, url);
            } else {
                assert.strictEqual(r.error, undefined, `${url}: ${r.error}`);
                assert.strictEqual(r.body.length, size, url);
            }
        }
        worker.postMessage({ kind: 'fetch', ticket: ++ticket, url: base + '/agent', ...text,
                             userAgent: 'caseroll/test' });
        assert.strictEqual(Buffer.from((await resultOf(results, ticket)).body).toString(), 'caseroll/test');
        // A cancelled fetch never answers; the next one does.
        worker.postMessage({ kind: 'fetch', ticket: ++ticket, url: base + '/stall', ...text, userAgent: '' });
        worker.postMessage({ kind: 'cancel', ticket });
        worker.postMessage({ kind: 'fetch', ticket: ++ticket, url: base + '/hello', ...text, userAgent: '' });
        assert.strictEqual((await resultOf(results, ticket)).ticket, ticket);
        assert.strictEqual(receiveMessageOnPort(results), undefined);
    } finally {
        await worker.terminate();
        s.closeAllConnections();
        s.close();
    }
});

// The page's side, WebHttp.js, with node's own fetch() for the browser's: the same rows where
// a browser can tell them, and what it says where it cannot.
test('the browser\'s fetches keep the same limits', async () => {
    const library = {};
    global.LibraryManager = { library: {} };
    global.mergeInto = (_, items) => Object.assign(library, items);
    require('node:vm').runInThisContext(require('node:fs').readFileSync(
        path.join(__dirname, '../../src/platform/net/WebHttp.js'), 'utf8'));
    const CrNet = global.CrNet = library.$CrNet;
    const s = await server();
    const base = `http://127.0.0.1:${s.address().port}`;
    const unreadable = 'no reply that the page may read';
    const rows = [ // url, transfer ms, size cap, status, error fragment, body size
        ['/hello', 15000, MiB, 200, '', 5],
        ['/fail', 15000, MiB, 500, '', 6],
        ['/stall', 300, MiB, 0, 'Operation timed out after', 0],
        ['/trickle', 300, MiB, 200, 'bytes received', 0],
        [`/chunked/${2 * MiB}`, 15000, MiB, 200, 'the reply is larger than 1048576 bytes', 0],
        [`/chunked/${2 * MiB}`, 15000, 8 * MiB, 200, '', 2 * MiB],
        [`/sized/${2 * MiB}`, 15000, MiB, 200, 'the reply is larger than 1048576 bytes', 0],
        ['/cut', 15000, MiB, 200, 'transfer closed before the reply was complete', 0],
        ['/to-file', 15000, MiB, 0, unreadable, 0], // a browser follows no redirect out of http
        ['http://127.0.0.1:1/', 15000, MiB, 0, unreadable, 0],
    ];
    try {
        let ticket = 0;
        for (const [url, transferMs, maxBytes, status, error, size] of rows) {
            CrNet.browserFetch(++ticket, url.startsWith('/') ? base + url : url, transferMs, maxBytes);
            const deadline = Date.now() + 10000;
            while (!CrNet.finished.length && Date.now() < deadline) await new Promise((r) => setTimeout(r, 5));
            const r = CrNet.finished.shift();
            assert.ok(r, url);
            assert.strictEqual(r.ticket, ticket, url);
            assert.strictEqual(r.status, status, url);
            if (error) assert.ok(r.error && r.error.includes(error), `${url}: ${r.error}`);
            else assert.strictEqual(r.body.length, size, `${url}: ${r.error}`);
        }
    } finally {
        s.closeAllConnections();
        s.close();
    }
});

test('the picture server serves its own files by name and nothing else', async () => {
    const { worker } = startWorker();
    try {
        const slot = new Int32Array(new SharedArrayBuffer(4));
        const png = new Uint8Array([137, 80, 78, 71]);
        worker.postMessage({ kind: 'serve', id: 1, files: { 'logo.png': png, 'a.jpg': new Uint8Array([255]) }, slot });
        // Told on the shared slot, which the game's thread waits on.
        assert.notStrictEqual(Atomics.wait(slot, 0, 0, 5000), 'timed-out');
        const port = Atomics.load(slot, 0);
        const get = (target, method = 'GET') => new Promise((resolve, reject) => {
            const q = http.request({ host: '127.0.0.1', port, path: target, method }, (r) => {
                const chunks = [];
                r.on('data', (c) => chunks.push(c));
                r.on('end', () => resolve({ status: r.statusCode, type: r.headers['content-type'],
                                            body: Buffer.concat(chunks), connection: r.headers.connection }));
            });
            q.on('error', reject);
            q.end();
        });
        const logo = await get('/logo.png?size=2');
        assert.deepStrictEqual([logo.status, logo.type, logo.connection], [200, 'image/png', 'close']);
        assert.deepStrictEqual([...logo.body], [...png]);
        assert.strictEqual((await get('/a.jpg')).type, 'image/jpeg');
        for (const target of ['/missing.png', '/../logo.png', '/%6Cogo.png', '/'])
            assert.strictEqual((await get(target)).status, 404, target);
        assert.strictEqual((await get('/logo.png', 'POST')).status, 405);
    } finally {
        await worker.terminate();
    }
});
