"""Downloads and pages of the member service that are not catalogue services: the web ping, the
configuration document, firmware and GPS-patch images, the software installer and its release
notes, first-use images, the watch's motivational messages, the GPS-ephemeris archive and the member
site's setup and PIN pages.

Each is found by its path and has a name under which faults can be set ("ping", "config",
"firmware", "software-update", "release-notes", "first-use", "attaboy", "ephemeris",
"members-site"). A file put through the control interface replaces the generated content of its path.
"""

import email.utils
import functools
import hashlib
import html
import io
import os
import posixpath
import re
import struct
import sys
import zipfile
import zlib
from urllib.parse import parse_qsl, urlsplit

import catalogue
import control
from answers import BadRequest, Response

DEFAULT_EPHEMERIS_DATE = 1700006400          # 2023-11-15 00:00:00 GMT
EPHEMERIS_PREFIX = "/lbs/services/ephemeris/download/1/"
CONFIG_PATH = "/vornnet/vornlinkora/config/config.xml"
SOFTWARE_UPDATE_MARK = "<!-- software-update -->"
SOFTWARE_UPDATE = '<updateToVersion targetVersion="6.6.22.4" type="{}"/>'
# The kinds of the offer that a test can switch on, and the document's word for each.
SOFTWARE_UPDATE_KINDS = {"optional": "optional", "required": "mandatory"}
INSTALLER_PREFIX = "/vornnet/vornlinkora/installer/"
FIRMWARE_SIZE = 32768
FIRMWARE_PREFIX = "/vornnet/firmware/"
FIRMWARE_MAGIC = b"VORNFW2\0"
# magic, image type, version (texts padded with zeros), whole size, CRC-32 of what follows: 64 bytes
FIRMWARE_HEADER = struct.Struct("<8s16s32sII")

ATTABOYS = """\
1 Great run!
2 New personal\\nbest - well done
3 Keep it up!
0 Every step counts
4 You're on fire
5 Rest day earned
"""


# ------------------------------------------------------------------------------- generated data
def firmware_identity(path):
    """(image type, version) that a firmware path names. The served paths end in
    "<product>-<type>-<version>.bin" ("torvane-main-V1.170.bin"), so the version is the record's
    internalVersion; a name of two parts is "<type>-<version>" ("gpspatch-5.1.bin")."""
    stem = posixpath.basename(path)
    if stem.endswith(".bin"):
        stem = stem[:-len(".bin")]
    parts = stem.split("-")
    if len(parts) >= 3:
        return parts[-2], parts[-1]
    if len(parts) == 2:
        return parts[0], parts[1]
    return "main", stem


def firmware_image(path):
    """A deterministic image for a firmware path: the same path always gives the same bytes, so the
    configuration document can carry its SHA-1. Its header tells the simulated devices what it is
    (plugins/README.md, "Firmware images"): the magic, the image type and the version text, the
    image's whole size and the CRC-32 of everything after the header, so a device refuses an image
    cut short or damaged on the way."""
    kind, version = firmware_identity(path)
    payload = bytearray(path.encode("utf-8") + b"\0")
    block = hashlib.sha256(path.encode("utf-8")).digest()
    while len(payload) < FIRMWARE_SIZE - FIRMWARE_HEADER.size:
        block = hashlib.sha256(block).digest()
        payload += block
    payload = bytes(payload[:FIRMWARE_SIZE - FIRMWARE_HEADER.size])
    header = FIRMWARE_HEADER.pack(FIRMWARE_MAGIC, kind.encode("utf-8"), version.encode("utf-8"),
                                  FIRMWARE_SIZE, zlib.crc32(payload) & 0xFFFFFFFF)
    return header + payload


def firmware_sha1(path):
    return hashlib.sha1(firmware_image(path)).hexdigest()


def refresh_digests(text):
    """The configuration document with every installer record's size and SHA-1 set to those of
    the installer this service serves at its URL, and every firmware digest set to the SHA-1 of the image this
    service generates for its URL (for keeping config.xml right after the image format changes)."""
    return _rewrite_digests(_installer_checks(text), lambda path, digest: firmware_sha1(path))


def with_digest_faults(text, fault_of):
    """The document with the digest faults applied: `fault_of(path)` names the fault of a firmware
    path ("wrong", "missing", "short") or None."""
    def damaged(path, digest):
        kind = fault_of(path)
        if kind == "wrong":
            return hashlib.sha1(b"not the image: " + (digest or "").encode()).hexdigest()
        if kind == "missing":
            return None
        if kind == "short":
            return (digest or "0" * 40)[:20]
        return digest
    return _rewrite_digests(text, damaged)


def _rewrite_digests(text, new_digest):
    """Calls new_digest(path, current digest or None) for every firmware <url sha1="..">URL</url>
    and <fwBinaryUrl url=".." sha1=".."/>; its answer replaces the digest (None: no attribute). The
    rest of the text stays as it is."""
    sha1 = re.compile(r'\ssha1="([^"]*)"')

    def attributes(attrs, url):
        path = urlsplit(url.strip()).path
        if not path.startswith(FIRMWARE_PREFIX):
            return attrs
        found = sha1.search(attrs)
        digest = new_digest(path, found.group(1) if found else None)
        attrs = sha1.sub("", attrs)
        return attrs if digest is None else f'{attrs} sha1="{digest}"'

    text = re.sub(r"<url\b([^>]*)>([^<]*)</url>",
                  lambda m: f"<url{attributes(m.group(1), m.group(2))}>{m.group(2)}</url>", text)

    def binary_url(m):
        url = re.search(r'\surl="([^"]*)"', m.group(1))
        if not url:
            return m.group(0)
        return f"<fwBinaryUrl{attributes(m.group(1), url.group(1))}{m.group(2)}>"
    return re.sub(r"<fwBinaryUrl\b([^>]*?)(\s*/?)>", binary_url, text)


def png_image(width=64, height=64, rgb=(0x1E, 0x90, 0xC8)):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


@functools.lru_cache(maxsize=4)
def huge_png_image(width, height, rgb=(0x1E, 0x90, 0xC8)):
    """A valid PNG of one colour that is far larger as pixels than as bytes (12000 x 12000 is
    about 440 KB): what a decoder that believes the header would allocate for it is the test.
    Identical input after a full flush compresses to identical bytes, so one compressed block of
    rows is repeated; the stream's Adler-32 is computed over the rows it stands for."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgb) * width
    rows_per_block = 16
    blocks, rest = divmod(height, rows_per_block)
    packer = zlib.compressobj(9)
    parts = []
    if blocks:
        parts.append(packer.compress(row * rows_per_block) + packer.flush(zlib.Z_FULL_FLUSH))
    if blocks > 1:
        parts.append((packer.compress(row * rows_per_block) + packer.flush(zlib.Z_FULL_FLUSH)) * (blocks - 1))
    ending = packer.compress(row * rest) + packer.flush()
    adler = 1
    for _ in range(height):
        adler = zlib.adler32(row, adler)
    parts.append(ending[:-4] + struct.pack(">I", adler))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))


def ephemeris_archive(date):
    image = bytearray(b"SGEE" + struct.pack("<I", date))
    block = hashlib.sha256(struct.pack("<I", date)).digest()
    while len(image) < 8192:
        block = hashlib.sha256(block).digest()
        image += block
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("sgee.bin", date_time=(2023, 11, 15, 0, 0, 0)), bytes(image[:8192]))
    return buffer.getvalue()


def installer_script(path):
    """The installer stand-in served at an installer path: a harmless script. Given arguments, it
    writes every argument after the first, one a line, into the file the first names, so that a test
    sees that it ran and with which arguments."""
    return ("#!/bin/sh\n# VornNet Linkora installer stand-in served by the local member service.\n"
            f"echo 'VornNet Linkora installer {posixpath.basename(path)}'\n"
            '[ $# -gt 0 ] || exit 0\nmarker="$1"\nshift\nprintf \'%s\\n\' "$@" > "$marker"\nexit 0\n').encode("utf-8")


INSTALLER_CHECK = re.compile(r'\s(?:size|sha1)="[^"]*"')


def _installer_checks(text):
    """Every installer record (of any platform) with the size and the SHA-1 of what this service
    serves at its URL, in place of those it had."""
    def record(m):
        attrs, end = m.group(1), m.group(2)
        url = re.search(r'\surl="([^"]*)"', attrs)
        if not url:
            return m.group(0)
        body = installer_script(urlsplit(url.group(1)).path)
        attrs = INSTALLER_CHECK.sub("", attrs)
        return f'<installerUrl{attrs} size="{len(body)}" sha1="{hashlib.sha1(body).hexdigest()}"{end}'
    return re.sub(r"<installerUrl\b([^>]*?)(\s*/?>)", record, text)


def _installer_records(text, arguments, fault_of):
    """Every linux installer record with the size and the SHA-1 of the script served at its URL
    (a "digest" fault of the installer's path or of "software-update" damages the digest as for
    firmware) and an <argument> child per argument."""
    def record(m):
        attrs = m.group(1)
        url = re.search(r'\surl="([^"]*)"', attrs)
        if not url or 'platform="linux"' not in attrs:
            return m.group(0)
        path = urlsplit(url.group(1)).path
        body = installer_script(path)
        digest = hashlib.sha1(body).hexdigest()
        kind = fault_of(path) or fault_of("software-update")
        if kind == "wrong":
            digest = hashlib.sha1(b"not the installer").hexdigest()
        elif kind == "short":
            digest = digest[:20]
        attrs = INSTALLER_CHECK.sub("", attrs)
        extra = f' size="{len(body)}"' + ("" if kind == "missing" else f' sha1="{digest}"')
        children = "".join(f"<argument>{html.escape(a, quote=False)}</argument>" for a in arguments)
        return f"<installerUrl{attrs}{extra}>{children}</installerUrl>"
    return re.sub(r"<installerUrl\b([^>]*?)\s*/>", record, text)


def config_document(app):
    """The configuration document as served: the file, rebased on this service, with the revision
    and the software-update offer that the settings ask for."""
    with open(app.config_path, encoding="utf-8") as f:
        text = f.read()
    text = text.replace(catalogue.PUBLIC_BASE, app.base_url)
    if app.config_revision is not None:
        text = re.sub(r'(<\w+[^>]*?\srevision=")[^"]*(")', rf"\g<1>{app.config_revision}\g<2>", text, count=1)
    if app.offer_software_update:
        text = text.replace(SOFTWARE_UPDATE_MARK, SOFTWARE_UPDATE.format(SOFTWARE_UPDATE_KINDS[app.offer_software_update]))
    text = _installer_records(text, app.installer_arguments, app.faults.installer_digest)
    return with_digest_faults(text, app.faults.digest)


# -------------------------------------------------------------------------------------- handlers
def ping(call):
    return Response(200, "VornNet member service\n")


def config(call):
    return Response(200, config_document(call.app), "application/xml; charset=utf-8",
                    {"Last-Modified": email.utils.formatdate(os.path.getmtime(call.app.config_path), usegmt=True)})


def firmware(call):
    return Response(200, firmware_image(call.path), "application/octet-stream")


def installer(call):
    return Response(200, installer_script(call.path), "application/octet-stream")


def release_notes(call):
    return Response(200, "<html><body><h1>VornNet Linkora 6.6.22</h1><ul><li>Faster syncs</li>"
                         "<li>Fixes for the sport watch</li></ul></body></html>\n", "text/html; charset=utf-8")


def first_use(call):
    """A first-use picture the size of the program's first-use screen, one colour per picture; with
    the setting "firstUsePictureSize" [width, height], one of that size (see huge_png_image)."""
    digest = hashlib.sha256(call.path.encode()).digest()
    colour = tuple(64 + b % 160 for b in digest[:3])
    size = call.app.first_use_picture_size
    if size is not None:
        return Response(200, huge_png_image(size[0], size[1], colour), "image/png")
    return Response(200, png_image(560, 300, colour), "image/png")


def attaboy(call):
    return Response(200, ATTABOYS, "text/plain; charset=utf-8")


def ephemeris(call):
    key = call.path[len(EPHEMERIS_PREFIX):].split("/")[0]
    if not key:
        return Response(403, "access key missing\n")
    date = call.app.ephemeris_date
    headers = {"Last-Modified": email.utils.formatdate(date, usegmt=True)}
    since = call.header("If-Modified-Since")
    if since:
        try:
            if email.utils.parsedate_to_datetime(since).timestamp() >= date:
                return Response(304, b"", "application/zip", headers)
        except (TypeError, ValueError):
            pass
    return Response(200, ephemeris_archive(date), "application/zip", headers)


def stored_file(call):
    f = call.store.file(call.path)
    return Response(200, bytes(f["data"]), f["content_type"],
                    {"Last-Modified": email.utils.formatdate(f["last_modified"], usegmt=True)})


# ------------------------------------------------------------------------------------ member site
PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>VornNet members</title></head>
<body style="font-family:sans-serif;max-width:40em;margin:2em auto">{}</body></html>
"""


def _form(action, fields, button):
    rows = "".join(f'<p><label>{html.escape(label)}<br><input name="{name}" value="{html.escape(value)}"></label></p>'
                   for name, label, value in fields)
    return f'<form method="post" action="{html.escape(action)}">{rows}<button>{html.escape(button)}</button></form>'


MEMBER_FIELDS = [("email", "E-mail", "runner@members.vornnet.example"), ("screenName", "Screen name", "runner"),
                 ("firstName", "First name", "Alex")]


def members_site(call):
    """The member site that the program opens in the browser: the band setup page (reached with a
    one-time token) and a page on which a device's PIN is confirmed."""
    sub = call.path[len("/members"):].strip("/").split("/")
    page, arg = sub[0], (sub[1] if len(sub) > 1 else "")
    values = dict(parse_qsl(call.text())) if call.method == "POST" else {}
    if page in ("setup", "setup_v2"):
        row, reason = call.store.check_token(arg, "onetime")
        if row is None:
            return Response(403, PAGE.format(f"<h1>Setup link {html.escape(reason)}</h1>"), "text/html; charset=utf-8")
        if call.method == "POST":
            body = {k: v for k, v in values.items() if v}
            for k in ("dailyGoal", "nextDailyGoal"):
                if k in body:
                    body[k] = int(body[k])
            control.setup_device(call.store, dict(body, din=row["din"]))
            return Response(200, PAGE.format("<h1>Setup complete</h1><p>Your band will finish its setup "
                                             "at its next check.</p>"), "text/html; charset=utf-8")
        form = _form(call.path, MEMBER_FIELDS + [("dailyGoal", "Daily goal", "2000"),
                                                 ("band_name", "Band name", "")], "Complete setup")
        return Response(200, PAGE.format("<h1>Set up your band</h1>" + form), "text/html; charset=utf-8")
    if page == "pin" and call.method == "POST":
        try:
            result = control.confirm_pin(call.store, {k: v for k, v in values.items() if v})
        except BadRequest as e:
            return Response(e.status, PAGE.format(f"<h1>{html.escape(str(e))}</h1>"), "text/html; charset=utf-8")
        return Response(200, PAGE.format(f"<h1>PIN {html.escape(result['pin']['pin'])} confirmed</h1>"),
                        "text/html; charset=utf-8")
    form = _form("/members/pin", [("pin", "Device PIN", "")] + MEMBER_FIELDS, "Confirm PIN")
    return Response(200, PAGE.format("<h1>VornNet members</h1><h2>Link a device</h2>" + form),
                    "text/html; charset=utf-8")


# --------------------------------------------------------------------------------------- routing
PREFIXES = [
    ("/vornnet/vornlinkora/config/", "config", config),
    (FIRMWARE_PREFIX, "firmware", firmware),
    (INSTALLER_PREFIX, "software-update", installer),
    ("/vornnet/vornlinkora/releasenotes/", "release-notes", release_notes),
    ("/vornnet/vornlinkora/firstuse/", "first-use", first_use),
    ("/vornnet/misc/kestrow/attaboys.txt", "attaboy", attaboy),
    (EPHEMERIS_PREFIX, "ephemeris", ephemeris),
    ("/members", "members-site", members_site),
]


def find(call):
    """(download name, handler) for a request that is not a catalogue service, or None."""
    if call.method not in ("GET", "HEAD", "POST"):
        return None
    if call.path == "/":
        return "ping", ping
    for prefix, name, handler in PREFIXES:
        if call.path.startswith(prefix):
            if call.method == "POST" and name != "members-site":
                return None
            if call.store.file(call.path) is not None:
                return name, stored_file
            return name, handler
    if call.method != "POST" and call.store.file(call.path) is not None:
        return "files", stored_file
    return None


if __name__ == "__main__":
    # python3 downloads.py --refresh-digests config.xml: rewrites the installer and firmware
    # digests in place.
    if len(sys.argv) == 3 and sys.argv[1] == "--refresh-digests":
        with open(sys.argv[2], encoding="utf-8") as f:
            document = f.read()
        with open(sys.argv[2], "w", encoding="utf-8") as f:
            f.write(refresh_digests(document))
    else:
        sys.exit("usage: downloads.py --refresh-digests CONFIG.xml")
