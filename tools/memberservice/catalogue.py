"""The service catalogue as the member service sees it.

The service answers exactly what the program's built-in catalogue (resources/text/production.json)
names: it reads that file, turns every service URL into a route (method, path pattern with the
catalogue's ${name} placeholders, query placeholders) and writes "local.json", the same catalogue
with the public host replaced by this service's address.
"""

import json
import os
import re
from urllib.parse import parse_qsl, urlsplit

PUBLIC_HOST = "members.vornnet.example"
PUBLIC_BASE = "https://" + PUBLIC_HOST
GROUPS = ("sd", "tv")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CATALOGUE = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "text", "production.json"))

PLACEHOLDER = re.compile(r"\$\{([^}]*)\}")


class Route:
    """One catalogue service: group, name, method and how its URL carries the variables."""

    def __init__(self, group, name, definition):
        self.group = group
        self.name = name
        self.method = definition["method"].upper()
        parts = urlsplit(definition["url"])
        self.names = []

        def to_group(match):
            self.names.append(match.group(1))
            return f"(?P<v{len(self.names) - 1}>[^/]*)"

        pattern = ""
        pos = 0
        for match in PLACEHOLDER.finditer(parts.path):
            pattern += re.escape(parts.path[pos:match.start()]) + to_group(match)
            pos = match.end()
        pattern += re.escape(parts.path[pos:])
        self.path_re = re.compile("^" + pattern + "$")
        self.path = parts.path
        # query member -> placeholder name (or None for a literal value)
        self.query = {}
        for key, value in parse_qsl(parts.query, keep_blank_values=True):
            m = PLACEHOLDER.fullmatch(value)
            self.query[key] = m.group(1) if m else None

    def match(self, method, path, query):
        """The request variables when the request is this service's, else None."""
        if method != self.method and not (method == "HEAD" and self.method == "GET"):
            return None
        m = self.path_re.match(path)
        if m is None:
            return None
        variables = {}
        for i, name in enumerate(self.names):
            variables[name] = m.group(f"v{i}")
        for key, name in self.query.items():
            if name is not None and key in query:
                variables[name] = query[key]
        # The program fills a placeholder it has no value for with "not-found".
        return {k: v for k, v in variables.items() if v not in ("", "not-found")}


def load(path=None):
    with open(path or DEFAULT_CATALOGUE, encoding="utf-8") as f:
        return json.load(f)


def routes(document):
    """Every service of the groups as a Route, in catalogue order."""
    out = []
    for group in GROUPS:
        for name, definition in document.get(group, {}).items():
            if isinstance(definition, dict) and "url" in definition and "method" in definition:
                out.append(Route(group, name, definition))
    return out


def service_names(document):
    return {group: [r.name for r in routes(document) if r.group == group] for group in GROUPS}


def rebase(value, base):
    """The catalogue (or any JSON value) with the public base address replaced by `base`, in
    member names as well as in values: a host-credentials entry is named after its origin
    ("https://members.vornnet.example"), so it must move with the URLs it serves."""
    if isinstance(value, str):
        return value.replace(PUBLIC_BASE, base)
    if isinstance(value, list):
        return [rebase(v, base) for v in value]
    if isinstance(value, dict):
        return {rebase(k, base): rebase(v, base) for k, v in value.items()}
    return value


def local_catalogue(document, base, cainfo=None):
    """production.json rebased on this service (`base`: its https or http origin), with the
    service's certificate as the extra CA."""
    out = rebase(document, base)
    if cainfo:
        out["cainfo"] = cainfo
    return out


def data_folder(data_home=None):
    """The program's data folder: $XDG_DATA_HOME (default ~/.local/share) + Vorn/VornNet Linkora."""
    home = data_home
    if not home:
        xdg = os.environ.get("XDG_DATA_HOME", "")
        home = xdg if xdg.startswith("/") else os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(os.path.abspath(home), "Vorn", "VornNet Linkora")


def write_local(document, base, cainfo, data_home=None, name="local"):
    folder = data_folder(data_home)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".json")
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(local_catalogue(document, base, cainfo), f, indent=4)
        f.write("\n")
    os.replace(tmp, path)
    return path
