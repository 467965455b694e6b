"""Answers of the member service: the response object and the JSON, XML and failure forms."""

import json


class Response:
    """`endless`: the body is `body` followed by filler that never ends, sent chunked ("chunked")
    or under a Content-Length far past anything real ("declared"); see server.Handler. `cut`: the
    body's whole length is declared, but the connection closes after its first half."""

    def __init__(self, status=200, body=b"", content_type="text/plain; charset=utf-8", headers=None,
                 drop=False, endless=None, cut=False):
        self.status = status
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.content_type = content_type
        self.headers = headers or {}
        self.drop = drop
        self.endless = endless
        self.cut = cut


def json_response(status, value, headers=None):
    return Response(status, json.dumps(value, indent=2), "application/json; charset=utf-8", headers)


def xml_response(status, text):
    return Response(status, '<?xml version="1.0" encoding="UTF-8"?>\n' + text, "application/xml; charset=utf-8")


def xml_escape(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def xml_element(tag, children):
    """<tag> with one child element per (name, text) pair; None texts are left out."""
    inner = "".join(f"<{k}>{xml_escape(v)}</{k}>" for k, v in children if v is not None)
    return f"<{tag}>{inner}</{tag}>"


class BadRequest(Exception):
    """Raised by handlers for a request that cannot be answered as asked; becomes a failure answer
    in the group's format."""

    def __init__(self, status, message, error_code="0x00100400"):
        super().__init__(message)
        self.status = status
        self.error_code = error_code



def failure_response(call, status, message, error_code="0x00100400"):
    """A refusal in the format of the caller's group: JSON for "tv", XML for "sd"."""
    if call.group == "sd" and call.service != "error-report-service":
        return xml_response(status, xml_element("response", [("status", "failure"), ("error", message)]))
    if call.group == "tv":
        return json_response(status, {"result": "failure", "errorCode": error_code, "errorMessage": message})
    return Response(status, message + "\n")
