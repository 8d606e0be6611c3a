"""The page's server (tools/webserve.py) against a stand-in Steam on loopback: it forwards the
profile request with its key, shows the key nowhere, forwards nothing else, and says plainly
when it has no key."""
import contextlib
import http.client
import http.server
import io
import json
import os
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import webserve  # noqa: E402

KEY = "0123456789ABCDEF0123456789ABCDEF"


class StandInSteam(http.server.BaseHTTPRequestHandler):
    """Records every request; /ISteamUser/GetPlayerSummaries/v0002/ answers by the Steam ID:
    ...403 refuses, ...503 is unavailable, anything else gets one player."""
    asked = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        StandInSteam.asked.append(self.path)
        ids = self.path.rpartition("steamids=")[2]
        status = int(ids[-3:]) if ids[-3:] in ("403", "503") else 200
        body = json.dumps({"response": {"players": [{"personaname": "Kai"}]}}).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class PageServer(unittest.TestCase):
    def setUp(self):
        StandInSteam.asked = []
        self.steam = serve(http.server.ThreadingHTTPServer(("127.0.0.1", 0), StandInSteam))
        self.folder = tempfile.TemporaryDirectory()
        self.site = os.path.join(self.folder.name, "site")
        os.mkdir(self.site)
        with open(os.path.join(self.site, "index.html"), "w") as f:
            f.write("<title>caseroll</title>")
        with open(os.path.join(self.folder.name, "secret.txt"), "w") as f:
            f.write(KEY)
        self.log = io.StringIO()

    def tearDown(self):
        for s in getattr(self, "servers", []):
            s.shutdown()
            s.server_close()
        self.steam.shutdown()
        self.steam.server_close()
        self.folder.cleanup()

    def start(self, config_text):
        config = os.path.join(self.folder.name, "web-server.toml")
        with open(config, "w") as f:
            f.write(config_text)
        with contextlib.redirect_stderr(self.log):
            server = serve(webserve.make_server(self.site, 0, config))
        self.servers = getattr(self, "servers", []) + [server]
        self.port = server.server_address[1]

    def with_key(self):
        self.start(f'[steam]\napi_key = "{KEY}"\napi_base = "http://127.0.0.1:{self.steam.server_address[1]}/"\n')

    def get(self, target, method="GET", headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        with contextlib.redirect_stderr(self.log):
            c.request(method, target, headers=headers or {})
            r = c.getresponse()
            body = r.read()
        c.close()
        return r.status, body

    def test_forwards_the_profile_request_with_the_key_and_shows_it_nowhere(self):
        self.with_key()
        rows = [  # the page's query, the status it gets, what Steam is asked
            ("steamids=76561197960287930", 200, f"key={KEY}&steamids=76561197960287930"),
            # A key of the page's own is not passed on, nor is any other parameter.
            ("key=AAAA&steamids=7656&url=http://elsewhere/", 200, f"key={KEY}&steamids=7656"),
            ("steamids=7656403", 403, f"key={KEY}&steamids=7656403"),
            # 503 is the server's own word for a missing key: Steam's becomes 502.
            ("steamids=7656503", 502, f"key={KEY}&steamids=7656503"),
        ]
        for query, status, upstream in rows:
            with self.subTest(query=query):
                got, body = self.get(webserve.ENDPOINT + "?" + query)
                self.assertEqual(got, status)
                self.assertEqual(StandInSteam.asked[-1], webserve.UPSTREAM_PATH + "?" + upstream)
                self.assertNotIn(KEY.encode(), body)
        self.assertIn("Kai", self.get(webserve.ENDPOINT + "?steamids=1")[1].decode())
        self.assertIn("steamids=", self.log.getvalue(), "the requests are logged")
        self.assertNotIn(KEY, self.log.getvalue())
        self.assertNotIn("AAAA", self.log.getvalue(), "a key in the page's query is masked too")

    def test_forwards_nothing_but_the_profile_request(self):
        self.with_key()
        rows = [  # target, method, headers, status
            ("/steam-api/ISteamUser/GetFriendList/v0001/?steamid=1", "GET", {}, 404),
            ("/steam-api/ISteamUser/GetPlayerSummaries/v0002/../../x?steamids=1", "GET", {}, 404),
            ("/steam-api/", "GET", {}, 404),
            ("http://127.0.0.1:1/steam-api/ISteamUser/GetPlayerSummaries/v0002/?steamids=1", "GET", {}, 400),
            (webserve.ENDPOINT + "?steamids=1", "POST", {}, 405),
            (webserve.ENDPOINT + "?steamids=1&steamids=2", "GET", {}, 400),
            (webserve.ENDPOINT, "GET", {}, 400),
            (webserve.ENDPOINT + "?steamids=1", "GET", {"Sec-Fetch-Site": "cross-site"}, 403),
        ]
        for target, method, headers, status in rows:
            with self.subTest(target=target, method=method):
                self.assertEqual(self.get(target, method, headers)[0], status)
        self.assertEqual(StandInSteam.asked, [])

    def test_without_a_usable_key_the_endpoint_says_so(self):
        for config in ["", "[steam]\napi_key = \"0123\"\n", "not toml ["]:
            with self.subTest(config=config):
                self.start(config)
                status, body = self.get(webserve.ENDPOINT + "?steamids=1")
                self.assertEqual(status, 503)
                self.assertEqual(json.loads(body)["error"], webserve.NO_KEY)
        self.assertEqual(StandInSteam.asked, [])
        self.assertIn("has no key", self.log.getvalue())

    def test_unreachable_steam_is_a_bad_gateway(self):
        self.start(f'[steam]\napi_key = "{KEY}"\napi_base = "http://127.0.0.1:1"\n')
        self.assertEqual(self.get(webserve.ENDPOINT + "?steamids=1")[0], 502)
        self.assertNotIn(KEY, self.log.getvalue())

    def test_serves_the_site_and_nothing_beside_it(self):
        self.with_key()
        self.assertEqual(self.get("/"), (200, b"<title>caseroll</title>"))
        for target in ["/../secret.txt", "/%2e%2e/secret.txt", "/web-server.toml"]:
            with self.subTest(target=target):
                status, body = self.get(target)
                self.assertEqual(status, 404)
                self.assertNotIn(KEY.encode(), body)

    def test_the_shipped_site_holds_no_key(self):
        """The web build's site, when it is there: nothing in it looks like a Steam Web API key."""
        site = os.environ.get("CASEROLL_WEB_SITE", "")
        if not os.path.isdir(site):
            self.skipTest("no web build's site (scripts/web build makes it)")
        for folder, _, files in os.walk(site):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                self.assertNotIn(KEY.encode(), data, name)


if __name__ == "__main__":
    unittest.main()
