#!/usr/bin/env python3
"""Serves the web build's site on 127.0.0.1 for a local browser, and the one endpoint of the
Steam Web API that the profile asks (steam-api/ISteamUser/GetPlayerSummaries/v0002/): the
page sends only the Steam ID, and this server adds the key from its own configuration file
([steam] api_key and api_base in $XDG_CONFIG_HOME/caseroll/web-server.toml), so the key is
never in a file of the site, in the page or in a log line. Without a usable key the endpoint
answers 503, which the game shows as the server's missing key."""
import argparse
import http.server
import json
import os
import re
import sys
import tomllib
import urllib.error
import urllib.parse
import urllib.request

ENDPOINT = "/steam-api/ISteamUser/GetPlayerSummaries/v0002/"
UPSTREAM_PATH = "/ISteamUser/GetPlayerSummaries/v0002/"
DEFAULT_BASE = "https://api.steampowered.com"
REPLY_LIMIT = 1 << 20  # the game's own limit for a text reply
TIMEOUT = 15  # seconds, as the game's fetches
NO_KEY = ("The profile needs the Steam Web API key of the page's server: "
          "[steam] api_key in its web-server.toml")


def default_config():
    home = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(home, "caseroll", "web-server.toml")


def load_config(path):
    """(key, base, why there is no key). A file that is missing, unreadable or not TOML gives
    no key and says so by its place, never by its contents."""
    try:
        with open(path, "rb") as f:
            steam = tomllib.load(f).get("steam", {})
    except FileNotFoundError:
        return "", DEFAULT_BASE, f"no configuration file {path}"
    except (OSError, tomllib.TOMLDecodeError) as e:
        return "", DEFAULT_BASE, f"{path} cannot be read as TOML ({type(e).__name__})"
    key = steam.get("api_key", "")
    base = str(steam.get("api_base", DEFAULT_BASE)).rstrip("/")
    if not isinstance(key, str) or not re.fullmatch(r"[0-9A-F]{32}", key):
        return "", base, f"{path} has no usable [steam] api_key (32 upper-case hexadecimal characters)"
    return key, base, ""


class NoRedirects(urllib.request.HTTPRedirectHandler):
    """Steam's API does not redirect; a redirect arrives at the page as the status it is."""

    def redirect_request(self, *args):
        return None


UPSTREAM = urllib.request.build_opener(NoRedirects)


def masked(text):
    """A request line as a log may show it: the value of every key parameter hidden."""
    return re.sub(r"(?i)(key=)[^&\s]*", r"\1***", text)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".js": "text/javascript"}
    key = ""
    base = DEFAULT_BASE

    def log_message(self, format, *args):
        sys.stderr.write("webserve: " + masked(format % args) + "\n")

    def answer(self, status, body, kind="application/json"):
        data = body if isinstance(body, bytes) else body.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def error_answer(self, status, text):
        self.answer(status, json.dumps({"error": text}))

    def do_GET(self):
        if not self.path.startswith("/"):
            return self.error_answer(400, "only paths of this server")  # "GET http://elsewhere/" too
        path, _, query = self.path.partition("?")
        if path.startswith("/steam-api/"):
            return self.steam(path, query)
        return super().do_GET()

    def do_HEAD(self):
        if self.path.startswith("/steam-api/"):
            return self.error_answer(405, "GET only")
        return super().do_HEAD()

    def do_POST(self):
        self.error_answer(405, "GET only")

    do_PUT = do_DELETE = do_PATCH = do_POST

    def steam(self, path, query):
        if path != ENDPOINT:
            return self.error_answer(404, "only " + ENDPOINT + " is forwarded")
        # The page's own requests only: another site's page gets no use of the key.
        if self.headers.get("Sec-Fetch-Site", "same-origin") not in ("same-origin", "none"):
            return self.error_answer(403, "only the page of this server may ask")
        ids = urllib.parse.parse_qs(query).get("steamids", [])
        if len(ids) != 1 or not ids[0]:
            return self.error_answer(400, "one steamids parameter")
        if not self.key:
            return self.error_answer(503, NO_KEY)
        upstream = self.base + UPSTREAM_PATH + "?" + urllib.parse.urlencode({"key": self.key, "steamids": ids[0]})
        try:
            with UPSTREAM.open(upstream, timeout=TIMEOUT) as reply:
                status, kind, body = reply.status, reply.headers.get("Content-Type", "application/json"), \
                    reply.read(REPLY_LIMIT + 1)
        except urllib.error.HTTPError as e:
            status, kind, body = e.code, e.headers.get("Content-Type", "text/plain"), e.read(REPLY_LIMIT + 1)
        except (urllib.error.URLError, OSError) as e:
            self.log_message("steam-api: Steam is not reachable (%s)", type(e).__name__)
            return self.error_answer(502, "Steam is not reachable")
        if len(body) > REPLY_LIMIT:
            return self.error_answer(502, f"Steam's reply is larger than {REPLY_LIMIT} bytes")
        # 503 is this server's own answer for a missing key; Steam's arrives as 502.
        self.answer(502 if status == 503 else status, body, kind)


def make_server(site, port, config):
    key, base, why = load_config(config)
    if why:
        sys.stderr.write(f"webserve: the profile's endpoint has no key: {why}\n")
    handler = type("SiteHandler", (Handler,), {"key": key, "base": base})

    def build(*args):
        return handler(*args, directory=site)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), build)
    server.daemon_threads = True
    return server


def main():
    parser = argparse.ArgumentParser(description="Serves the web build's site on 127.0.0.1.")
    parser.add_argument("--site", required=True, help="the folder of the site (build-web/site)")
    parser.add_argument("--port", type=int, default=8080, help="default 8080; 0 takes a free one")
    parser.add_argument("--config", default=default_config(), help="default " + default_config())
    o = parser.parse_args()
    if not os.path.isfile(os.path.join(o.site, "index.html")):
        sys.exit(f"webserve: {o.site} holds no index.html: run scripts/web build")
    server = make_server(o.site, o.port, o.config)
    print(f"caseroll: the game is at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
