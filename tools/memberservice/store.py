"""The member service's store: members, devices, tokens, PINs, goals, events and every request.

One SQLite database (standard library) in the state folder. Every method takes the store's lock,
so the handlers of the threaded HTTP server may call it from any thread. Times are kept as
milliseconds since 1970 where the web answers carry them, and token expiry as seconds on the
store's clock, which tests may move forward (see `advance_clock`).
"""

import base64
import hashlib
import json
import secrets
import sqlite3
import threading
import time

SCHEMA = """
CREATE TABLE IF NOT EXISTS members (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email TEXT, screen_name TEXT, first_name TEXT, last_name TEXT,
    gender TEXT DEFAULT 'U',
    height REAL DEFAULT 175.5, weight REAL DEFAULT 70.5,
    height_unit TEXT DEFAULT 'CM', weight_unit TEXT DEFAULT 'KG',
    date_of_birth INTEGER DEFAULT 0,
    daily_goal REAL DEFAULT 2000.0,
    upm_id TEXT, vornnet_id TEXT,
    update_date INTEGER, initiation_start INTEGER,
    initiation_tz TEXT DEFAULT 'Europe/Berlin', initiation_status INTEGER DEFAULT 1,
    records TEXT,
    steps INTEGER DEFAULT 0, calories INTEGER DEFAULT 0, kinex INTEGER DEFAULT 0,
    lifetime_kinex INTEGER DEFAULT 0, stars INTEGER DEFAULT 0, recent_star_time INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS devices (
    din TEXT PRIMARY KEY, udi TEXT UNIQUE, serial TEXT, device_type TEXT,
    device_string TEXT, device_name TEXT, color TEXT, firmware_version TEXT,
    software_version TEXT, carrier TEXT,
    member_id INTEGER, last_sync_offset INTEGER DEFAULT 0, last_sync_time INTEGER DEFAULT 0,
    preferences TEXT, group_config_id TEXT, created INTEGER
);
CREATE TABLE IF NOT EXISTS tokens (
    token TEXT PRIMARY KEY, kind TEXT, din TEXT, member_id INTEGER, pair TEXT,
    expires REAL, revoked INTEGER DEFAULT 0, created REAL
);
CREATE TABLE IF NOT EXISTS pins (
    pin TEXT PRIMARY KEY, status TEXT, member_id INTEGER, replacement TEXT, created REAL
);
CREATE TABLE IF NOT EXISTS goals (
    challenge_id TEXT PRIMARY KEY, member_id INTEGER, challenge_type TEXT,
    start_time INTEGER, end_time INTEGER, target_value REAL, progress REAL DEFAULT 0.0,
    status TEXT DEFAULT 'ACTIVE', tz_offset TEXT, dst_offset TEXT, update_date INTEGER,
    seq INTEGER
);
CREATE TABLE IF NOT EXISTS events (
    id TEXT PRIMARY KEY, udi TEXT, event_type TEXT, payload TEXT, created REAL,
    acked INTEGER DEFAULT 0, seq INTEGER
);
CREATE TABLE IF NOT EXISTS requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL, scheme TEXT, service TEXT,
    method TEXT, path TEXT, query TEXT, headers TEXT, body BLOB, status INTEGER,
    fault TEXT, member_id INTEGER, din TEXT, pin TEXT
);
CREATE TABLE IF NOT EXISTS parts (
    request_id INTEGER, name TEXT, filename TEXT, content_type TEXT, data BLOB
);
CREATE TABLE IF NOT EXISTS files (
    path TEXT PRIMARY KEY, content_type TEXT, data BLOB, last_modified REAL
);
CREATE TABLE IF NOT EXISTS kept (
    id INTEGER PRIMARY KEY AUTOINCREMENT, din TEXT, kind TEXT, body TEXT, time REAL
);
CREATE TABLE IF NOT EXISTS issued (
    value TEXT PRIMARY KEY, kind TEXT, time REAL
);
"""

DAY_MS = 86400000

DEFAULT_RECORDS = {"bestMile": "412", "best1k": "251", "best5k": "1398", "best10k": "2911",
                   "longestRun": "12.345", "totalDistance": "321.5"}

DEFAULT_PREFERENCES = {"TORVANESTEPS": 1, "TORVANECALORIES": 1, "TORVANEKINEX": 1,
                       "TORVANEISLEFTORIENTATION": 0}


def now_ms():
    return int(time.time() * 1000)


def _blob_json(data):
    """A recorded body as JSON: text when it is UTF-8, else base64."""
    if data is None:
        return None, None
    data = bytes(data)
    try:
        return data.decode("utf-8"), None
    except UnicodeDecodeError:
        return None, base64.b64encode(data).decode("ascii")


class Store:
    def __init__(self, path):
        self.path = path
        self.lock = threading.RLock()
        self.db = sqlite3.connect(path, check_same_thread=False)
        self.db.row_factory = sqlite3.Row
        self.db.executescript(SCHEMA)
        self.clock_offset = 0.0
        # Counts the resets: a request that began before one must not touch what came after it
        # (the row ids start again at 1, so its id may be another request's by then).
        self.generation = 0
        self.token_lifetime = 3600

    # ----------------------------------------------------------------- basics
    def now(self):
        """The store's clock in seconds: real time plus what tests advanced it by."""
        return time.time() + self.clock_offset

    def advance_clock(self, seconds):
        with self.lock:
            self.clock_offset += float(seconds)
            return self.clock_offset

    def _one(self, sql, args=()):
        return self.db.execute(sql, args).fetchone()

    def _all(self, sql, args=()):
        return [dict(r) for r in self.db.execute(sql, args).fetchall()]

    def reset(self):
        """Empties the store, except the list of secrets ever issued (see `issued`)."""
        with self.lock, self.db:
            for table in ("members", "devices", "tokens", "pins", "goals", "events",
                          "requests", "parts", "files", "kept"):
                self.db.execute(f"DELETE FROM {table}")
            self.db.execute("DELETE FROM sqlite_sequence")
            self.clock_offset = 0.0
            self.generation += 1

    def dump(self):
        with self.lock:
            return {
                "members": [self._member_json(m) for m in self._all("SELECT * FROM members ORDER BY id")],
                "devices": [self._device_json(d) for d in self._all("SELECT * FROM devices ORDER BY created, din")],
                "tokens": self._all("SELECT * FROM tokens ORDER BY created"),
                "pins": self._all("SELECT * FROM pins ORDER BY created"),
                "goals": self._all("SELECT * FROM goals ORDER BY seq"),
                "events": self._all("SELECT * FROM events ORDER BY seq"),
                "clockOffset": self.clock_offset,
                "tokenLifetime": self.token_lifetime,
            }

    # ---------------------------------------------------------------- secrets
    def _remember(self, kind, value):
        """Notes a PIN, token or hash handed out; the caller holds the lock and the transaction."""
        if value:
            self.db.execute("INSERT OR IGNORE INTO issued VALUES (?,?,?)", (value, kind, time.time()))

    def issued(self):
        """Every PIN, token and hash the service has handed out since it started, resets
        included: what a test searches the program's log for."""
        with self.lock:
            out = {"pins": [], "tokens": [], "hashes": []}
            for row in self._all("SELECT value, kind FROM issued ORDER BY time"):
                out[{"pin": "pins", "hash": "hashes"}.get(row["kind"], "tokens")].append(row["value"])
            return out

    # ---------------------------------------------------------------- members
    def create_member(self, **fields):
        """A new member; unknown keys are ignored. Returns the member as JSON."""
        with self.lock, self.db:
            n = self._one("SELECT COUNT(*) FROM members")[0] + 1
            row = {
                "email": fields.get("email") or f"member{n}@members.vornnet.example",
                "screen_name": fields.get("screenName") or f"runner{n}",
                "first_name": fields.get("firstName") or "Alex",
                "last_name": fields.get("lastName") or "Member",
                "gender": fields.get("gender") or "F",
                "height": float(fields.get("height", 175.5)),
                "weight": float(fields.get("weight", 70.5)),
                "height_unit": fields.get("heightUnit") or "CM",
                "weight_unit": fields.get("weightUnit") or "KG",
                "date_of_birth": int(fields.get("dateOfBirth", 453859200000)),
                "daily_goal": float(fields.get("dailyGoal", 2000.0)),
                "upm_id": fields.get("upmid") or secrets.token_hex(8),
                "vornnet_id": fields.get("vornnetid") or str(100000 + n),
                "update_date": now_ms(),
                "initiation_start": int(fields.get("initiationStart", now_ms() - 30 * DAY_MS)),
                "initiation_tz": fields.get("initiationTimeZoneId") or "Europe/Berlin",
                "initiation_status": int(fields.get("initiationStatus", 1)),
                "records": json.dumps(fields.get("records") or DEFAULT_RECORDS),
            }
            cur = self.db.execute(
                f"INSERT INTO members ({','.join(row)}) VALUES ({','.join('?' * len(row))})",
                list(row.values()))
            return self._member_json(dict(self._one("SELECT * FROM members WHERE id=?", (cur.lastrowid,))))

    def update_member(self, member_id, **fields):
        columns = {"email": "email", "screenName": "screen_name", "firstName": "first_name",
                   "lastName": "last_name", "gender": "gender", "height": "height",
                   "weight": "weight", "heightUnit": "height_unit", "weightUnit": "weight_unit",
                   "dateOfBirth": "date_of_birth", "dailyGoal": "daily_goal",
                   "steps": "steps", "calories": "calories", "kinex": "kinex",
                   "lifetimeKinex": "lifetime_kinex", "stars": "stars",
                   "recentStarTime": "recent_star_time"}
        with self.lock, self.db:
            for key, value in fields.items():
                if key == "records":
                    self.db.execute("UPDATE members SET records=? WHERE id=?", (json.dumps(value), member_id))
                elif key in columns:
                    self.db.execute(f"UPDATE members SET {columns[key]}=? WHERE id=?", (value, member_id))
            self.db.execute("UPDATE members SET update_date=? WHERE id=?", (now_ms(), member_id))
            return self.member(member_id)

    def member(self, member_id):
        with self.lock:
            if member_id is None:
                return None
            row = self._one("SELECT * FROM members WHERE id=?", (member_id,))
            return self._member_json(dict(row)) if row else None

    def find_member(self, email):
        with self.lock:
            row = self._one("SELECT id FROM members WHERE email=?", (email,))
            return self.member(row["id"]) if row else None

    def _member_json(self, m):
        out = {"id": m["id"], "email": m["email"], "screenName": m["screen_name"],
               "firstName": m["first_name"], "lastName": m["last_name"], "gender": m["gender"],
               "height": m["height"], "weight": m["weight"], "heightUnit": m["height_unit"],
               "weightUnit": m["weight_unit"], "dateOfBirth": m["date_of_birth"],
               "dailyGoal": m["daily_goal"], "upmid": m["upm_id"], "vornnetid": m["vornnet_id"],
               "updateDate": m["update_date"], "initiationStart": m["initiation_start"],
               "initiationTimeZoneId": m["initiation_tz"], "initiationStatus": m["initiation_status"],
               "records": json.loads(m["records"] or "{}"),
               "metrics": {"steps": m["steps"], "calories": m["calories"], "kinex": m["kinex"],
                           "lifetimeKinex": m["lifetime_kinex"], "stars": m["stars"],
                           "recentStarTime": m["recent_star_time"]}}
        pin = self._one("SELECT pin FROM pins WHERE member_id=? AND status='confirmed' "
                        "ORDER BY created DESC", (m["id"],))
        out["pin"] = pin["pin"] if pin else None
        return out

    def add_metrics(self, member_id, steps=0, calories=0, kinex=0, stars=0):
        with self.lock, self.db:
            self.db.execute(
                "UPDATE members SET steps=steps+?, calories=calories+?, kinex=kinex+?, "
                "lifetime_kinex=lifetime_kinex+?, stars=stars+?, "
                "recent_star_time=CASE WHEN ?>0 THEN ? ELSE recent_star_time END WHERE id=?",
                (steps, calories, kinex, kinex, stars, stars, now_ms(), member_id))
            return self.member(member_id)

    # ---------------------------------------------------------------- devices
    def create_device(self, info):
        """Registers a band (imprint): a fresh DIN and user-device id."""
        with self.lock, self.db:
            din = secrets.token_hex(8).upper()
            udi = secrets.token_hex(12)
            self.db.execute(
                "INSERT INTO devices (din, udi, serial, device_type, device_string, device_name, color,"
                " firmware_version, software_version, carrier, preferences, group_config_id, created)"
                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                (din, udi, info.get("serialNo", ""), info.get("deviceType", "TORVANE"),
                 info.get("deviceString"), info.get("deviceName"), info.get("color"),
                 info.get("firmwareVersion"), info.get("softwareVersion"), info.get("carrier"),
                 json.dumps(DEFAULT_PREFERENCES), "dgc-" + secrets.token_hex(4), now_ms()))
            return self.device(din=din)

    def add_known_device(self, identity, member_id):
        """Registers a band that was imprinted before this store existed: its own DIN, user-device
        id and token pairs, linked to a member. A missing token of a pair is not issued."""
        with self.lock, self.db:
            self.db.execute(
                "INSERT INTO devices (din, udi, serial, device_type, device_name, member_id, preferences,"
                " group_config_id, created) VALUES (?,?,?,?,?,?,?,?,?)",
                (identity["din"], identity["udi"], identity.get("serial", ""),
                 identity.get("deviceType", "TORVANE"), identity.get("deviceName"), member_id,
                 json.dumps(DEFAULT_PREFERENCES), "dgc-" + secrets.token_hex(4), now_ms()))
            now = self.now()
            for tokens in identity.get("tokens", []):
                pair = secrets.token_hex(6)
                access_lifetime = -1 if tokens.get("state") == "access-expired" else self.token_lifetime
                for kind, lifetime in (("access", access_lifetime), ("refresh", 90 * 86400)):
                    if tokens.get(kind):
                        self.db.execute("INSERT OR REPLACE INTO tokens VALUES (?,?,?,?,?,?,0,?)",
                                        (tokens[kind], kind, identity["din"], member_id, pair, now + lifetime, now))
            return self.device(din=identity["din"])

    def device(self, din=None, udi=None, serial=None):
        with self.lock:
            if din:
                row = self._one("SELECT * FROM devices WHERE din=?", (din,))
            elif udi:
                row = self._one("SELECT * FROM devices WHERE udi=?", (udi,))
            elif serial:
                row = self._one("SELECT * FROM devices WHERE serial=? ORDER BY created DESC", (serial,))
            else:
                row = None
            return self._device_json(dict(row)) if row else None

    def member_devices(self, member_id):
        with self.lock:
            return [self._device_json(d) for d in
                    self._all("SELECT * FROM devices WHERE member_id=? ORDER BY created", (member_id,))]

    def update_device(self, din, **fields):
        columns = {"deviceString": "device_string", "deviceType": "device_type",
                   "lastSyncOffset": "last_sync_offset", "lastSyncTimeStamp": "last_sync_time",
                   "memberId": "member_id", "serialNumber": "serial",
                   "deviceGroupConfigId": "group_config_id"}
        with self.lock, self.db:
            for key, value in fields.items():
                if key == "preferences":
                    self.db.execute("UPDATE devices SET preferences=? WHERE din=?", (json.dumps(value), din))
                elif key in columns:
                    self.db.execute(f"UPDATE devices SET {columns[key]}=? WHERE din=?", (value, din))
            return self.device(din=din)

    def _device_json(self, d):
        return {"din": d["din"], "userDeviceId": d["udi"], "serialNumber": d["serial"],
                "deviceType": d["device_type"], "deviceString": d["device_string"],
                "deviceName": d["device_name"], "color": d["color"],
                "firmwareVersion": d["firmware_version"], "softwareVersion": d["software_version"],
                "carrier": d["carrier"], "memberId": d["member_id"],
                "lastSyncOffset": d["last_sync_offset"], "lastSyncTimeStamp": d["last_sync_time"],
                "preferences": json.loads(d["preferences"] or "{}"),
                "deviceGroupConfigId": d["group_config_id"]}

    # ----------------------------------------------------------------- tokens
    def issue_tokens(self, din, member_id):
        """A fresh access and refresh token pair for a band; earlier pairs of the band stay valid
        until they expire or are refreshed."""
        with self.lock, self.db:
            pair = secrets.token_hex(6)
            access, refresh = secrets.token_urlsafe(24), secrets.token_urlsafe(24)
            now = self.now()
            self.db.execute("INSERT INTO tokens VALUES (?,?,?,?,?,?,0,?)",
                            (access, "access", din, member_id, pair, now + self.token_lifetime, now))
            self.db.execute("INSERT INTO tokens VALUES (?,?,?,?,?,?,0,?)",
                            (refresh, "refresh", din, member_id, pair, now + 90 * 86400, now))
            self._remember("access", access)
            self._remember("refresh", refresh)
            return {"access_token": access, "refresh_token": refresh,
                    "expires_in": str(self.token_lifetime), "token_type": "bearer"}

    def check_token(self, token, kind="access"):
        """(row, None) for a live token, else (None, reason): "missing", "unknown", "revoked", "expired"."""
        with self.lock:
            if not token or token == "not-found":
                return None, "missing"
            row = self._one("SELECT * FROM tokens WHERE token=? AND kind=?", (token, kind))
            if row is None:
                return None, "unknown"
            if row["revoked"]:
                return None, "revoked"
            if row["expires"] <= self.now():
                return None, "expired"
            return dict(row), None

    def refresh_tokens(self, refresh_token):
        """Rotates a pair: the old access and refresh tokens die, a new pair is answered.
        None when the refresh token is not live."""
        with self.lock:
            row, _ = self.check_token(refresh_token, "refresh")
            if row is None:
                return None
            with self.db:
                self.db.execute("UPDATE tokens SET revoked=1 WHERE pair=?", (row["pair"],))
            return self.issue_tokens(row["din"], row["member_id"])

    def expire_tokens(self, token=None, kind="access"):
        """Expires one token, or every token of the kind (kind "all" for every kind)."""
        with self.lock, self.db:
            past = self.now() - 1
            if token:
                cur = self.db.execute("UPDATE tokens SET expires=? WHERE token=?", (past, token))
            elif kind == "all":
                cur = self.db.execute("UPDATE tokens SET expires=?", (past,))
            else:
                cur = self.db.execute("UPDATE tokens SET expires=? WHERE kind=?", (past, kind))
            return cur.rowcount

    def issue_onetime(self, din, member_id):
        with self.lock, self.db:
            token = secrets.token_hex(16)
            now = self.now()
            self.db.execute("INSERT INTO tokens VALUES (?,?,?,?,?,?,0,?)",
                            (token, "onetime", din, member_id, None, now + 600, now))
            self._remember("onetime", token)
            return token

    # ------------------------------------------------------------------- PINs
    def new_pin(self):
        with self.lock, self.db:
            while True:
                pin = f"{secrets.randbelow(900000) + 100000}"
                if self._one("SELECT 1 FROM pins WHERE pin=?", (pin,)) is None:
                    break
            self.db.execute("INSERT INTO pins VALUES (?,?,?,?,?)",
                            (pin, "unconfirmed", None, None, time.time()))
            self._remember("pin", pin)
            return pin

    def pin(self, pin):
        with self.lock:
            row = self._one("SELECT * FROM pins WHERE pin=?", (pin,))
            return dict(row) if row else None

    def set_pin(self, pin, status, member_id=None, replacement=None):
        """Creates or changes a PIN record (status "unconfirmed", "confirmed", "replace", "invalid"
        or any other word)."""
        with self.lock, self.db:
            if self._one("SELECT 1 FROM pins WHERE pin=?", (pin,)) is None:
                self.db.execute("INSERT INTO pins VALUES (?,?,?,?,?)",
                                (pin, status, member_id, replacement, time.time()))
            else:
                self.db.execute("UPDATE pins SET status=?, member_id=COALESCE(?, member_id),"
                                " replacement=? WHERE pin=?", (status, member_id, replacement, pin))
            self._remember("pin", pin)
            self._remember("pin", replacement)
            return self.pin(pin)

    @staticmethod
    def pin_hash(pin):
        return hashlib.sha1(("vorn-pin:" + pin).encode()).hexdigest()[:8].upper()

    def issue_hash(self, pin):
        """The PIN's hash, noted as handed out."""
        value = self.pin_hash(pin)
        with self.lock, self.db:
            self._remember("hash", value)
        return value

    # ------------------------------------------------------------------ goals
    def goals(self, member_id, start, end):
        """Goals of a member whose day overlaps [start, end], oldest change first."""
        with self.lock:
            return self._all("SELECT * FROM goals WHERE member_id=? AND start_time<=? AND end_time>=?"
                             " ORDER BY seq", (member_id, end, start))

    def goal(self, challenge_id):
        with self.lock:
            row = self._one("SELECT * FROM goals WHERE challenge_id=?", (challenge_id,))
            return dict(row) if row else None

    def _next_seq(self, table):
        return (self._one(f"SELECT COALESCE(MAX(seq), 0) FROM {table}")[0] or 0) + 1

    def put_goal(self, member_id, body, challenge_id=None):
        """Creates a goal (no id) or rewrites one; the goal's day starts at dailyGoalDate."""
        with self.lock, self.db:
            start = int(body.get("dailyGoalDate", 0))
            values = (member_id, body.get("challengeType", "DAILY KINEX GOAL"), start,
                      start + DAY_MS - 1, float(body.get("targetValue", 0.0)),
                      str(body.get("tzOffset", "")), str(body.get("dstOffset", "")),
                      int(body.get("updateDate", now_ms())), self._next_seq("goals"))
            if challenge_id is None:
                challenge_id = "ch-" + secrets.token_hex(6)
                self.db.execute("INSERT INTO goals (member_id, challenge_type, start_time, end_time,"
                                " target_value, tz_offset, dst_offset, update_date, seq, challenge_id)"
                                " VALUES (?,?,?,?,?,?,?,?,?,?)", values + (challenge_id,))
            else:
                self.db.execute("UPDATE goals SET member_id=?, challenge_type=?, start_time=?, end_time=?,"
                                " target_value=?, tz_offset=?, dst_offset=?, update_date=?, seq=?"
                                " WHERE challenge_id=?", values + (challenge_id,))
            return self.goal(challenge_id)

    def set_goal_progress(self, challenge_id, progress):
        with self.lock, self.db:
            self.db.execute("UPDATE goals SET progress=? WHERE challenge_id=?", (float(progress), challenge_id))
            return self.goal(challenge_id)

    # ----------------------------------------------------------------- events
    def add_event(self, udi, event_type, payload):
        with self.lock, self.db:
            event_id = "ev-" + secrets.token_hex(6)
            if not isinstance(payload, str):
                payload = json.dumps(payload)
            self.db.execute("INSERT INTO events VALUES (?,?,?,?,?,0,?)",
                            (event_id, udi, event_type, payload, time.time(), self._next_seq("events")))
            return event_id

    def pending_events(self, udi):
        with self.lock:
            return self._all("SELECT * FROM events WHERE udi=? AND acked=0 ORDER BY seq", (udi,))

    def ack_event(self, udi, event_id):
        with self.lock, self.db:
            return self.db.execute("UPDATE events SET acked=1 WHERE udi=? AND id=?",
                                   (udi, event_id)).rowcount > 0

    # --------------------------------------------------------------- requests
    def record_request(self, scheme, service, method, path, query, headers, body):
        """The new request's (id, generation); the generation goes with the id to the calls below."""
        with self.lock, self.db:
            cur = self.db.execute(
                "INSERT INTO requests (time, scheme, service, method, path, query, headers, body)"
                " VALUES (?,?,?,?,?,?,?,?)",
                (time.time(), scheme, service, method, path, query, json.dumps(headers),
                 sqlite3.Binary(body or b"")))
            return cur.lastrowid, self.generation

    def is_stale(self, generation):
        """Whether the store was reset since a request of that generation was recorded."""
        with self.lock:
            return generation != self.generation

    def finish_request(self, request_id, generation, status, fault=None, member_id=None, din=None, pin=None):
        with self.lock, self.db:
            if generation == self.generation:
                self.db.execute("UPDATE requests SET status=?, fault=?, member_id=?, din=?, pin=? WHERE id=?",
                                (status, fault, member_id, din, pin, request_id))

    def add_part(self, request_id, generation, name, filename, content_type, data):
        with self.lock, self.db:
            if generation == self.generation:
                self.db.execute("INSERT INTO parts VALUES (?,?,?,?,?)",
                                (request_id, name, filename, content_type, sqlite3.Binary(data)))

    def requests(self, service=None, uploads_only=False, since=0, limit=1000, path=None):
        """Recorded requests as JSON, oldest first; with uploads_only, only those that carried a
        body or multipart parts; with a path, only the requests for it."""
        with self.lock:
            sql = "SELECT * FROM requests WHERE id>?"
            args = [since]
            if service:
                sql += " AND service=?"
                args.append(service)
            if path:
                sql += " AND path=?"
                args.append(path)
            if uploads_only:
                sql += " AND (length(body)>0 OR id IN (SELECT request_id FROM parts))"
            sql += " ORDER BY id LIMIT ?"
            args.append(limit)
            out = []
            for r in self._all(sql, args):
                text, b64 = _blob_json(r.pop("body"))
                r["headers"] = json.loads(r["headers"] or "{}")
                r["body"], r["bodyBase64"] = text, b64
                r["parts"] = []
                for p in self._all("SELECT * FROM parts WHERE request_id=?", (r["id"],)):
                    ptext, pb64 = _blob_json(p["data"])
                    r["parts"].append({"name": p["name"], "filename": p["filename"],
                                       "contentType": p["content_type"], "size": len(p["data"]),
                                       "text": ptext, "base64": pb64})
                out.append(r)
            return out

    # ------------------------------------------------------------------ files
    def put_file(self, path, data, content_type="application/octet-stream", last_modified=None):
        with self.lock, self.db:
            self.db.execute("INSERT OR REPLACE INTO files VALUES (?,?,?,?)",
                            (path, content_type, sqlite3.Binary(data),
                             last_modified if last_modified is not None else time.time()))

    def file(self, path):
        with self.lock:
            row = self._one("SELECT * FROM files WHERE path=?", (path,))
            return dict(row) if row else None

    def delete_file(self, path):
        with self.lock, self.db:
            return self.db.execute("DELETE FROM files WHERE path=?", (path,)).rowcount > 0

    # ------------------------------------------------- uploaded documents the service kept
    def keep_document(self, din, kind, body):
        """Keeps a document the service accepted: a band's activity or session (by its DIN), a
        wrist unit's workout or a watch's run (by the PIN it came with)."""
        with self.lock, self.db:
            self.db.execute("INSERT INTO kept (din, kind, body, time) VALUES (?, ?, ?, ?)",
                            (din, kind, body, self.now()))

    def kept(self, din=None, kind=None):
        """The kept documents, oldest first: {"din", "kind", "document"} (parsed when JSON)."""
        sql, args = "SELECT * FROM kept WHERE 1=1", []
        if din:
            sql, args = sql + " AND din = ?", args + [din]
        if kind:
            sql, args = sql + " AND kind = ?", args + [kind]
        with self.lock:
            rows = self._all(sql + " ORDER BY id", args)
        out = []
        for row in rows:
            try:
                document = json.loads(row["body"])
            except ValueError:
                document = row["body"]
            out.append({"din": row["din"], "kind": row["kind"], "document": document})
        return out
