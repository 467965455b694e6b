#!/usr/bin/env python3
"""The local VornNet member web service: one process on 127.0.0.1 answering, over HTTP and HTTPS,
every service of the program's catalogue, its downloads, and a control interface for tests.

    python3 tools/memberservice/memberservice.py --port 0 --https-port 0 \
        --state-dir /tmp/ms --data-home /tmp/xdg-data --print-ports

See README.md beside this file for the options and the control interface.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import catalogue  # noqa: E402
import known_bands  # noqa: E402
import server  # noqa: E402
from store import Store  # noqa: E402

DEFAULT_CONFIG = os.path.join(HERE, "config.xml")


def make_certificate(state_dir, renew=False):
    """A self-signed certificate for 127.0.0.1, localhost and the public host name, made with
    openssl into the state folder (kept between runs unless `renew`). Returns (cert, key)."""
    cert = os.path.join(state_dir, "memberservice-cert.pem")
    key = os.path.join(state_dir, "memberservice-key.pem")
    if renew or not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "825",
             "-keyout", key, "-out", cert, "-subj", "/CN=VornNet local member service",
             "-addext", f"subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:{catalogue.PUBLIC_HOST}",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,digitalSignature,keyEncipherment,keyCertSign"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def parse_args(argv):
    p = argparse.ArgumentParser(description="Local VornNet member web service")
    p.add_argument("--port", type=int, default=0, help="HTTP port (0 = a free port)")
    p.add_argument("--https-port", type=int, default=0, help="HTTPS port (0 = a free port)")
    p.add_argument("--state-dir", help="folder for the database and the certificate (default: a new temporary folder)")
    p.add_argument("--data-home", help="XDG data home under which Vorn/VornNet Linkora/local.json is written "
                                        "(default $XDG_DATA_HOME, else ~/.local/share)")
    p.add_argument("--no-catalogue", action="store_true", help="do not write local.json")
    p.add_argument("--catalogue-name", default="local", help="name of the catalogue file written (default local)")
    p.add_argument("--catalogue-scheme", choices=("https", "http"), default="https",
                   help="which listener local.json and the served documents point at (default https)")
    p.add_argument("--catalogue", help="catalogue to serve (default resources/text/production.json)")
    p.add_argument("--config", default=DEFAULT_CONFIG, help="configuration document to serve")
    p.add_argument("--config-revision", "--once-config-revision", dest="config_revision", type=int,
                   help="revision given to the served configuration document (default: the file's own)")
    p.add_argument("--offer-software-update", nargs="?", const="optional", choices=("optional", "required"),
                   help="the served configuration offers a software update (optional unless \"required\")")
    p.add_argument("--token-lifetime", type=int, default=3600, help="access-token lifetime in seconds")
    p.add_argument("--renew-certificate", action="store_true", help="make a new certificate even if one exists")
    p.add_argument("--print-ports", action="store_true",
                   help="print one JSON line with the ports and paths on stdout once listening")
    p.add_argument("--known-bands", metavar="DIR",
                   help="register the wristbands of the scenario files in DIR (identity and tokens) as imprinted")
    p.add_argument("--stop-when-stdin-closes", action="store_true",
                   help="end when standard input closes (so a test program that dies takes the service with it)")
    p.add_argument("--verbose", action="store_true", help="log every request on stderr")
    return p.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    state_dir = args.state_dir or tempfile.mkdtemp(prefix="vorn-memberservice-")
    os.makedirs(state_dir, exist_ok=True)

    document = catalogue.load(args.catalogue)
    store = Store(os.path.join(state_dir, "memberservice.sqlite3"))
    store.token_lifetime = args.token_lifetime
    app = server.App(store, document, os.path.abspath(args.config), args.config_revision, args.verbose)
    app.catalogue_path = os.path.abspath(args.catalogue or catalogue.DEFAULT_CATALOGUE)
    app.offer_software_update = args.offer_software_update or False
    app.local_scheme = args.catalogue_scheme
    if args.known_bands:
        app.known_bands = known_bands.band_identities(args.known_bands)
        known_bands.register(store, app.known_bands)

    cert, key = make_certificate(state_dir, args.renew_certificate)
    app.cainfo = cert
    http = server.make_server(app, args.port, "http")
    https = server.make_server(app, args.https_port, "https", cert, key)
    app.http_port = http.server_address[1]
    app.https_port = https.server_address[1]

    local_json = None
    if not args.no_catalogue:
        local_json = catalogue.write_local(document, app.base_url, cert, args.data_home, args.catalogue_name)
    info = {"http": app.http_port, "https": app.https_port, "base": app.base_url,
            "catalogue": local_json, "cainfo": cert, "stateDir": state_dir, "pid": os.getpid()}
    with open(os.path.join(state_dir, "ports.json"), "w", encoding="utf-8") as f:
        json.dump(info, f)
    if args.print_ports:
        print(json.dumps(info), flush=True)
    else:
        print(f"member service on http://127.0.0.1:{app.http_port} and https://127.0.0.1:{app.https_port}"
              f" (state {state_dir}, catalogue {local_json})", file=sys.stderr, flush=True)
    stop = None
    if args.stop_when_stdin_closes:
        stop = threading.Event()

        def watch_stdin():
            try:
                while sys.stdin.buffer.read(1):
                    pass
            except OSError:
                pass
            stop.set()

        threading.Thread(target=watch_stdin, name="stdin-watch", daemon=True).start()
    server.wait_forever([http, https], stop)


if __name__ == "__main__":
    main()
