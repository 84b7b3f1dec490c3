#!/usr/bin/python3
"""A stand-in for the two translation services, on 127.0.0.1 only, for the tests.

It records every request (method, path, headers in their order, raw body and the body's
fields as urllib.parse.parse_qsl decodes them) as one JSON line of the log, and answers:
- from "replies" of the script, in order, while there are any: {"status", "reason" (absent:
  the usual phrase), "body", "hang" (accept, read the request and never answer)};
- then as the service of the path would, with the text looked up in "dictionary" (a text
  that is not there comes back unchanged).
It ends after --lifetime seconds or --max-requests requests, whichever comes first.
"""
import argparse
import json
import os
import ssl
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GOOGLE_PATH = "/language/translate/v2"
DEEPL_PATH = "/v2/translate"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=60)
    parser.add_argument("--max-requests", type=int, default=100)
    args = parser.parse_args()

    with open(args.script, encoding="utf-8") as f:
        script = json.load(f)
    replies = list(script.get("replies", []))
    dictionary = script.get("dictionary", {})
    lock = threading.Lock()
    state = {"count": 0}
    log = open(args.log, "a", encoding="utf-8")

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("latin-1")
            try:
                fields = urllib.parse.parse_qsl(body, keep_blank_values=True,
                                                strict_parsing=True, encoding="utf-8",
                                                errors="strict")
            except ValueError as e:
                fields = [["(parse error)", str(e)]]
            with lock:
                state["count"] += 1
                reply = replies.pop(0) if replies else None
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "version": self.request_version,
                                      "headers": [[k, v] for k, v in self.headers.items()],
                                      "body": body, "fields": fields}) + "\n")
                log.flush()
            if reply is None:
                reply = self.service_reply(dict(fields))
            if reply.get("hang"):
                time.sleep(args.lifetime)
                return
            payload = reply.get("body", "").encode("utf-8")
            self.send_response(reply["status"], reply.get("reason"))
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(payload)
            self.close_connection = True

        def service_reply(self, fields):
            if self.path == GOOGLE_PATH:
                text = dictionary.get(fields.get("q", ""), fields.get("q", ""))
                doc = {"data": {"translations": [{"translatedText": text}]}}
            elif self.path == DEEPL_PATH:
                text = dictionary.get(fields.get("text", ""), fields.get("text", ""))
                doc = {"translations": [{"detected_source_language": "EN", "text": text}]}
            else:
                return {"status": 404, "body": ""}
            return {"status": 200, "body": json.dumps(doc, ensure_ascii=False)}

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.timeout = 0.2

    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temp, args.port_file)

    deadline = time.monotonic() + args.lifetime
    while time.monotonic() < deadline and state["count"] < args.max_requests:
        server.handle_request()
    log.close()
    os._exit(0)  # threads that hang are not waited for


if __name__ == "__main__":
    main()
