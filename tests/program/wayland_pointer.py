"""A pointer for a Wayland compositor that has no input device (sway on a headless output): a
client of the compositor's virtual-pointer protocol (zwlr_virtual_pointer_manager_v1), which
moves and clicks as a mouse would, for every client of the compositor (the bar and the
programs under XWayland alike). It speaks the Wayland wire protocol over the compositor's
socket itself: Debian has no Python binding of it."""

import os
import socket
import struct
import time

BUTTON_LEFT, BUTTON_RIGHT = 0x110, 0x111
_MANAGER = "zwlr_virtual_pointer_manager_v1"
_DISPLAY = 1
# Requests and events by their opcodes.
_DISPLAY_SYNC, _DISPLAY_GET_REGISTRY = 0, 1
_DISPLAY_ERROR = 0
_REGISTRY_BIND = 0
_REGISTRY_GLOBAL = 0
_CALLBACK_DONE = 0
_MANAGER_CREATE_POINTER = 0
_POINTER_MOTION_ABSOLUTE, _POINTER_BUTTON, _POINTER_FRAME = 1, 2, 4


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    """A pointer on an output of `width` x `height`; positions are the output's pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0")))
        self.last_id = _DISPLAY
        self.received = b""
        registry = self._new_id()
        self._send(_DISPLAY, _DISPLAY_GET_REGISTRY, struct.pack("<I", registry))
        offered = {}
        for sender, opcode, body in self._round_trip():
            if sender == registry and opcode == _REGISTRY_GLOBAL:
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                offered[interface] = name
        if _MANAGER not in offered:
            raise RuntimeError("the compositor offers no virtual pointers (%s)" % ", ".join(sorted(offered)))
        manager = self._new_id()
        self._send(registry, _REGISTRY_BIND,
                   struct.pack("<I", offered[_MANAGER]) + _string(_MANAGER) + struct.pack("<II", 1, manager))
        self.pointer = self._new_id()
        # No seat named: the compositor's default one.
        self._send(manager, _MANAGER_CREATE_POINTER, struct.pack("<II", 0, self.pointer))
        self._round_trip()

    def move(self, x, y):
        self._send(self.pointer, _POINTER_MOTION_ABSOLUTE,
                   struct.pack("<IIIII", self._time(), x, y, self.width, self.height))
        self._send(self.pointer, _POINTER_FRAME, b"")
        self._round_trip()

    def click(self, x, y, button=BUTTON_LEFT):
        self.move(x, y)
        time.sleep(0.1)
        for state in (1, 0):
            self._send(self.pointer, _POINTER_BUTTON, struct.pack("<III", self._time(), button, state))
            self._send(self.pointer, _POINTER_FRAME, b"")
            self._round_trip()
            time.sleep(0.05)

    def close(self):
        self.socket.close()

    def _time(self):
        return int(time.monotonic() * 1000) & 0xffffffff

    def _new_id(self):
        self.last_id += 1
        return self.last_id

    def _send(self, sender, opcode, body):
        self.socket.sendall(struct.pack("<II", sender, ((8 + len(body)) << 16) | opcode) + body)

    def _round_trip(self):
        """The events that came until the compositor had answered every request sent so far."""
        callback = self._new_id()
        self._send(_DISPLAY, _DISPLAY_SYNC, struct.pack("<I", callback))
        events = []
        while True:
            while len(self.received) < 8 or len(self.received) < struct.unpack_from("<II", self.received)[1] >> 16:
                data = self.socket.recv(65536)
                if not data:
                    raise RuntimeError("the compositor closed the connection")
                self.received += data
            sender, word = struct.unpack_from("<II", self.received)
            size, opcode = word >> 16, word & 0xffff
            body, self.received = self.received[8:size], self.received[size:]
            if sender == _DISPLAY and opcode == _DISPLAY_ERROR:
                code, length = struct.unpack_from("<II", body, 4)
                raise RuntimeError("the compositor refused a request (%d): %s" % (code, body[12:12 + length - 1].decode()))
            if sender == callback and opcode == _CALLBACK_DONE:
                return events
            events.append((sender, opcode, body))
