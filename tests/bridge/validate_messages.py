#!/usr/bin/python3
"""Checks JSON messages against a JSON Schema: the schema's file is the argument, the messages
come on standard input, one per line. Prints one line per message: "ok", or "bad: <why>"."""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)
for line in sys.stdin.buffer.read().decode("utf-8").split("\n"):
    if not line:
        continue
    try:
        message = json.loads(line)
    except ValueError as e:
        print("bad: not JSON: %s" % e)
        continue
    errors = sorted(validator.iter_errors(message), key=lambda e: list(e.path))
    print("ok" if not errors else "bad: " + "; ".join(e.message for e in errors)[:300])
