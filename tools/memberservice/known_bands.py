"""Bands the service knows from the start.

The simulated wristbands of the scenario files carry an identity (DIN, user-device id) and a
token pair as if they had been imprinted against this service earlier. With --known-bands the
service registers each such band, with its member, so that a band plugged into a demo or a
program test syncs instead of being refused as unknown. A band that lost its identity carries
it as the scenario's "serviceIdentity" instead; its name becomes the device string the service
answers.
"""

import glob
import json
import os

DEVICE_TYPES = {"torvane": "TORVANE", "torvanese": "TORVANE_SE", "sarkel": "SARKEL"}


def _value(attribute):
    """A scenario attribute's plain value: strings stay, typed values are {"uint": n} and alike."""
    if isinstance(attribute, dict) and len(attribute) == 1:
        return next(iter(attribute.values()))
    return attribute


def band_identities(folder):
    """The identity of every band in the scenario files of a folder, once per DIN, with every
    token pair its scenarios carry. A scenario's "serviceTokens" says how the service knows its
    pair: "valid" (the default), "access-expired" (the access token has run out, the refresh
    token works) or "unknown" (neither is registered: the band must recover by its DIN)."""
    seen = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        try:
            with open(path, encoding="utf-8") as f:
                scenario = json.load(f)
        except (OSError, ValueError):
            continue
        attributes = scenario.get("attributes") or {}
        # A band that lost its identity still has one on the service.
        known = scenario.get("serviceIdentity") or {}
        din = attributes.get("athlete.1.din") or known.get("din")
        if not din:
            continue
        pair = {"access": attributes.get("athlete.1.accessToken"), "refresh": attributes.get("athlete.1.refreshToken"),
                "state": scenario.get("serviceTokens", "valid")}
        if din in seen:
            if pair["state"] != "unknown" and pair not in seen[din]["tokens"]:
                seen[din]["tokens"].append(pair)
            continue
        user_name = attributes.get("athlete.1.userName") or "member-" + din[:8].lower()
        seen[din] = {
            "din": din,
            "udi": attributes.get("athlete.1.udi") or known.get("udi"),
            "serial": scenario.get("serialNumber", ""),
            "deviceType": DEVICE_TYPES.get(scenario.get("product", ""), "TORVANE"),
            "deviceName": attributes.get("device.band-name"),
            "tokens": [pair] if pair["state"] != "unknown" else [],
            "member": {
                "email": user_name + "@members.vornnet.example",
                "firstName": attributes.get("athlete.1.firstName"),
                "screenName": attributes.get("athlete.1.screenName"),
                "gender": attributes.get("athlete.1.gender"),
                "upmid": attributes.get("athlete.1.upm-id"),
                "height": _value(attributes.get("athlete.1.height", {"real": 175.5})),
                "weight": _value(attributes.get("athlete.1.weight", {"real": 70.5})),
            },
        }
    return list(seen.values())


def register(store, identities):
    """Registers each band that the store does not know yet; returns the DINs registered."""
    registered = []
    for identity in identities:
        if not identity.get("udi") or store.device(din=identity["din"]) is not None:
            continue
        member = store.find_member(identity["member"]["email"]) or store.create_member(**identity["member"])
        store.add_known_device(identity, member["id"])
        if identity.get("deviceName"):
            # The band's name is the member's: the service holds it as the device string.
            store.update_device(identity["din"], deviceString=identity["deviceName"])
        registered.append(identity["din"])
    return registered
