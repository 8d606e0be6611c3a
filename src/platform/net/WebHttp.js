// The page's side of the web build's fetches (platform/net/WebHttp.cpp), picture servers
// (platform/host/WebPictureServer.cpp) and own address (platform/net/WebPageAddress.cpp). In
// a browser, fetch() with its body read as it arrives; under node, the worker of
// WebNodeNetwork.js, whose results are read without the event loop.
mergeInto(LibraryManager.library, {
    $CrNet__deps: ['malloc'],
    $CrNet: {
        finished: [], // {ticket, status, body (Uint8Array), error}, oldest first
        running: {}, // browser: ticket -> AbortController
        worker: null,
        results: null, // node: the port the worker sends finished fetches to
        servers: {}, // node: port -> the id of the worker's picture server on it
        lastServer: 0,

        // The worker under node, started with the first fetch or server.
        node: function () {
            if (!CrNet.worker) {
                var threads = require('worker_threads');
                var channel = new threads.MessageChannel();
                CrNet.worker = new threads.Worker(locateFile('caseroll-network.js'),
                                                  {workerData: {port: channel.port2}, transferList: [channel.port2]});
                // Neither keeps the run alive once the game has finished.
                CrNet.worker.unref();
                channel.port1.unref();
                CrNet.results = channel.port1;
            }
            return CrNet.worker;
        },

        text: function (s) {
            var size = lengthBytesUTF8(s) + 1;
            var p = _malloc(size);
            stringToUTF8(s, p, size);
            return p;
        },

        // The browser's own transfer. The deadline is this page's own timer; the browser's
        // refusals (offline, no server, not allowed across origins) arrive as one failure that
        // does not say which. Neither has a status; their texts tell them apart.
        browserFetch: function (ticket, url, transferMs, maxBytes) {
            var started = performance.now();
            var control = new AbortController();
            var received = 0;
            var status = 0;
            var why = null;
            var finish = function (message) {
                if (!(ticket in CrNet.running)) return;
                delete CrNet.running[ticket];
                clearTimeout(timer);
                message.ticket = ticket;
                message.status = status;
                CrNet.finished.push(message);
            };
            var stop = function (reason) {
                why = reason;
                control.abort();
                finish({error: reason});
            };
            var timer = setTimeout(function () {
                stop('Operation timed out after ' + Math.round(performance.now() - started) + ' milliseconds with ' +
                     received + ' bytes received');
            }, transferMs);
            CrNet.running[ticket] = control;
            var tooLarge = 'the reply is larger than ' + maxBytes + ' bytes';
            var unreadable = 'no reply that the page may read: the server is not reachable, or does not allow ' +
                             'requests from this page\'s origin (a browser does not say which)';
            // Same-origin requests carry the page's cookies as any of its requests would;
            // other origins get none.
            fetch(url, {signal: control.signal, credentials: 'same-origin', redirect: 'follow'}).then(function (reply) {
                status = reply.status;
                if (Number(reply.headers.get('Content-Length')) > maxBytes) return stop(tooLarge);
                if (!reply.body) return finish({body: new Uint8Array(0)});
                var reader = reply.body.getReader();
                var chunks = [];
                var next = function () {
                    reader.read().then(function (part) {
                        if (why) return;
                        if (part.done) {
                            var body = new Uint8Array(received);
                            var at = 0;
                            chunks.forEach(function (c) { body.set(c, at); at += c.length; });
                            return finish({body: body});
                        }
                        // Checked as the bytes arrive: a reply without Content-Length is cut off
                        // here.
                        if (received + part.value.length > maxBytes) return stop(tooLarge);
                        received += part.value.length;
                        chunks.push(part.value);
                        next();
                    }, function () {
                        if (!why) finish({error: 'transfer closed before the reply was complete'});
                    });
                };
                next();
            }, function () {
                if (!why) finish({error: unreadable});
            });
        },
    },

    cr_http_start__deps: ['$CrNet'],
    cr_http_start: function (ticket, url, connectMs, transferMs, maxBytes, userAgent) {
        url = UTF8ToString(url);
        var scheme = url.slice(0, url.indexOf(':') + 1);
        if (scheme !== 'http:' && scheme !== 'https:') {
            CrNet.finished.push({ticket: ticket, status: 0,
                                 error: 'Protocol "' + scheme.slice(0, -1) + '" not supported or disabled'});
            return;
        }
        if (ENVIRONMENT_IS_NODE) {
            CrNet.node().postMessage({kind: 'fetch', ticket: ticket, url: url, connectMs: connectMs,
                                      transferMs: transferMs, maxBytes: maxBytes, userAgent: UTF8ToString(userAgent)});
        } else {
            // The browser has its own connection timeout and sets its own User-Agent.
            CrNet.browserFetch(ticket, url, transferMs, maxBytes);
        }
    },

    cr_http_cancel__deps: ['$CrNet'],
    cr_http_cancel: function (ticket) {
        if (ENVIRONMENT_IS_NODE) {
            if (CrNet.worker) CrNet.worker.postMessage({kind: 'cancel', ticket: ticket});
        } else {
            var control = CrNet.running[ticket];
            delete CrNet.running[ticket];
            if (control) control.abort();
        }
        CrNet.finished = CrNet.finished.filter(function (f) { return f.ticket !== ticket; });
    },

    // Moves the oldest finished fetch out: its ticket and status, and its body and error as
    // new C strings (the body with its size) that the caller frees. 0 when none has finished.
    cr_http_next__deps: ['$CrNet', 'malloc'],
    cr_http_next: function (ticket, status, body, bodySize, error) {
        if (CrNet.results) {
            var m;
            while ((m = require('worker_threads').receiveMessageOnPort(CrNet.results))) CrNet.finished.push(m.message);
        }
        var f = CrNet.finished.shift();
        if (!f) return 0;
        var bytes = f.body || new Uint8Array(0);
        var p = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, p);
        HEAPF64[ticket >> 3] = f.ticket;
        HEAP32[status >> 2] = f.status;
        HEAP32[body >> 2] = p;
        HEAP32[bodySize >> 2] = bytes.length;
        HEAP32[error >> 2] = CrNet.text(f.error || '');
        return 1;
    },

    // A picture server for `count` files: under node on 127.0.0.1 at a free port, in a browser
    // the page's own folder `adverts/`, which the site ships. Sets *base to the address the
    // names follow (a new C string) and returns the port, 0 in a browser; or sets it to why
    // not and returns -1.
    cr_pictures_serve__deps: ['$CrNet', 'malloc'],
    cr_pictures_serve: function (count, names, data, sizes, base) {
        if (!ENVIRONMENT_IS_NODE) {
            HEAP32[base >> 2] = CrNet.text(new URL('adverts/', document.baseURI).href);
            return 0;
        }
        var id = ++CrNet.lastServer;
        var files = {};
        for (var i = 0; i < count; ++i) {
            var at = HEAP32[(data >> 2) + i];
            files[UTF8ToString(HEAP32[(names >> 2) + i])] = HEAPU8.slice(at, at + HEAP32[(sizes >> 2) + i]);
        }
        var slot = new Int32Array(new SharedArrayBuffer(4));
        CrNet.node().postMessage({kind: 'serve', id: id, files: files, slot: slot});
        // The worker binds and listens on its own thread; this one only waits for the port.
        var port = Atomics.wait(slot, 0, 0, 10000) === 'timed-out' ? 0 : Atomics.load(slot, 0);
        if (port <= 0) {
            HEAP32[base >> 2] = CrNet.text('listen on a loopback port');
            return -1;
        }
        CrNet.servers[port] = id;
        HEAP32[base >> 2] = CrNet.text('http://127.0.0.1:' + port + '/');
        return port;
    },

    // `path` made absolute against the page's own address (a new C string); null outside a
    // browser page.
    cr_page_address__deps: ['$CrNet'],
    cr_page_address: function (path) {
        if (ENVIRONMENT_IS_NODE || typeof document === 'undefined') return 0;
        return CrNet.text(new URL(UTF8ToString(path), document.baseURI).href);
    },

    cr_pictures_close__deps: ['$CrNet'],
    cr_pictures_close: function (port) {
        if (!(port in CrNet.servers)) return;
        CrNet.worker.postMessage({kind: 'unserve', id: CrNet.servers[port]});
        delete CrNet.servers[port];
    },
});
