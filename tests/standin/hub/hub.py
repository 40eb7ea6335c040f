#!/usr/bin/env python3
"""Stand-in for the service's hub and for the AI vendor's key check.

Serves every hub route the console uses on a loopback port, keeps a small
congregation (e-mails, connected computers, sign-in and pairing codes, billing
that changes after a purchase), records every request, and lets a test replace
the answer of any route. See README.md beside this file.
"""

import argparse
import json
import os
import re
import secrets
import socket
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qs

SEEDED_TOKEN = "standin-meeting-room-token"
VALID_KEY = "sk-ant-api03-standin-valid-key"
FORBIDDEN_KEY = "sk-ant-api03-standin-forbidden-key"
CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
CODE_LIFETIME = 900
NOT_FOUND = {"detail": "Not Found"}
EMAIL = re.compile(r"^[^@\s]+@[^@\s]+\.[^@\s]+$")
SLUG = re.compile(r"^[a-z0-9][a-z0-9-]{1,38}[a-z0-9]$")
TAKEN_SLUGS = {"admin", "www", "api", "demo"}


def seeded_state(now):
    day = 86400
    return {
        "congregation": {
            "name": "Riverside",
            "church": "Riverside Community Church",
            "unit_type": "ward",
            "stake": "Hillview",
            "address": "12 Mill Road, Springfield",
        },
        "slug": "riverside",
        "billing_mode": "credits",
        "emails": [
            {"email": "clerk@riverside.example", "main": True},
            {"email": "music@riverside.example", "main": False},
        ],
        "devices": [
            {"id": 1, "name": "Meeting room", "token": SEEDED_TOKEN, "created_at": now - 90 * day,
             "last_seen": now - day, "app_version": "0.1.0", "revoked": False},
            {"id": 2, "name": "Library laptop", "token": "standin-library-token", "created_at": now - 30 * day,
             "last_seen": now - 7 * day, "app_version": "0.1.0", "revoked": False},
        ],
        "next_device_id": 3,
        "codes": [],
        "outbox": [],
        "bad_code_tries": [],
        "email_codes_asked": [],
        "pairing_codes_made": [],
        "billing": {
            "payments": True,
            "can_save_card": True,
            "balance_usd": 12.5,
            "paid_hours": 2.5,
            "free_left_min": 60,
            "free_resets_at": now + 12 * day,
            "card": None,
            "card_behaviour": "ok",
            "auto_topup": {"enabled": False, "usd": 25, "below_hours": 1.0},
            "discount_percent": None,
            "usd_per_language_hour": 5.0,
            "bundles": [
                {"usd": 10, "hours": 2.0},
                {"usd": 25, "hours": 5.0},
                {"usd": 50, "hours": 11.0},
            ],
        },
        "meetings": [
            {"started_at": now - 7 * day, "ended_at": now - 7 * day + 5400, "languages": ["es", "fr"],
             "language_hours": 3.0, "free_minutes": 60, "paid_minutes": 120, "cost_usd": 10.0, "billing": "credits"},
            {"started_at": now - 14 * day, "ended_at": now - 14 * day + 3600, "languages": ["es"],
             "language_hours": 1.0, "free_minutes": 60, "paid_minutes": 0, "cost_usd": 0.0, "billing": "credits"},
        ] + seeded_meetings(now, day),
        "charges": [
            {"kind": "checkout", "at": now - 20 * day, "amount_usd": 25.0, "hours": 5.0},
        ] + seeded_charges(now, day),
        "checkouts": {},
        "card_setups": {},
        "confirmations": {},
        "topups": {},
        "logs": [],
        "next_log_ref": 1001,
        "api_keys": {VALID_KEY: 200, FORBIDDEN_KEY: 403},
    }


def deep_merge(base, seed):
    """Merges seed into base: objects key by key, any other value replaces."""
    for key, value in seed.items():
        if isinstance(value, dict) and isinstance(base.get(key), dict):
            deep_merge(base[key], value)
        else:
            base[key] = value
    return base


def seeded_meetings(now, day):
    """Older meetings of every kind the billing pane tells apart, after the two recent ones."""
    return [
        {"started_at": now - 21 * day, "ended_at": now - 21 * day + 3600, "languages": ["ru"],
         "language_hours": 1.0, "free_minutes": 0, "paid_minutes": 0, "cost_usd": 0.0, "billing": "own_key"},
        {"started_at": now - 28 * day, "ended_at": now - 28 * day + 3600, "languages": ["es", "pt"],
         "language_hours": 2.0, "free_minutes": 0, "paid_minutes": 0, "cost_usd": 0.0, "billing": "internal"},
        {"started_at": now - 35 * day, "ended_at": now - 35 * day + 120, "languages": ["fr"],
         "language_hours": 0.0, "free_minutes": 0, "paid_minutes": 0, "cost_usd": 0.0, "billing": "credits"},
        {"started_at": now - 42 * day, "ended_at": now - 42 * day + 3600, "languages": ["xx"],
         "language_hours": 1.0, "free_minutes": 0, "paid_minutes": 60, "cost_usd": 5.0, "billing": "credits"},
        {"started_at": now - 49 * day, "ended_at": now - 49 * day + 600, "languages": [],
         "language_hours": 0.0, "free_minutes": 0, "paid_minutes": 0, "cost_usd": 0.0, "billing": "credits"},
    ]


def seeded_charges(now, day):
    """Older charges of every kind the billing pane names, after the one recent purchase."""
    return [
        {"kind": "top_up", "at": now - 30 * day, "amount_usd": 10.0, "hours": 2.0},
        {"kind": "manual_credit", "at": now - 40 * day, "amount_usd": 20.0, "hours": 4.0},
        {"kind": "free_hours", "at": now - 50 * day, "amount_usd": 0.0, "hours": 3.0},
        {"kind": "refund", "at": now - 60 * day, "amount_usd": -12.5, "hours": 2.5},
        {"kind": "gift_card", "at": now - 70 * day, "amount_usd": 15.0},
    ]


class Hub:
    def __init__(self, state_dir, seed=None):
        self.dir = state_dir
        self.lock = threading.Lock()
        self.sequence = 0
        self.state_path = os.path.join(state_dir, "state.json")
        self.control_path = os.path.join(state_dir, "control.json")
        self.records_path = os.path.join(state_dir, "requests.jsonl")
        # Answers already served from each answer sequence, by route and sequence id.
        self.served = {}
        # Held answers by name: each waits until its name is released.
        self.holds = {}
        if os.path.exists(self.state_path):
            with open(self.state_path, encoding="utf-8") as f:
                self.state = json.load(f)
        else:
            self.state = seeded_state(time.time())
        self.seed = seed
        if seed:
            deep_merge(self.state, seed)
        self.save()

    def hold(self, name):
        with self.lock:
            return self.holds.setdefault(name, threading.Event())

    def save(self):
        temporary = self.state_path + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(self.state, f, indent=1)
        os.replace(temporary, self.state_path)

    def record(self, method, target, headers, body):
        parts = urlsplit(target)
        try:
            parsed = json.loads(body.decode("utf-8")) if body else None
        except (ValueError, UnicodeDecodeError):
            parsed = None
        with self.lock:
            self.sequence += 1
            entry = {
                "n": self.sequence,
                "time": time.time(),
                "method": method,
                "path": parts.path,
                "query": parts.query,
                "headers": {k.lower(): v for k, v in headers.items()},
                "body": body.decode("utf-8", "replace"),
                "json": parsed,
            }
            with open(self.records_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def override(self, method, path):
        try:
            with open(self.control_path, encoding="utf-8") as f:
                control = json.load(f)
        except FileNotFoundError:
            return None
        except ValueError as error:
            print(f"control.json unreadable: {error}", file=sys.stderr)
            return None
        for route in (f"{method} {path}", f"* {path}"):
            sequence = control.get("sequences", {}).get(route)
            if sequence and sequence.get("answers"):
                return self.next_in_sequence(route, sequence)
        answers = control.get("answers", {})
        return answers.get(f"{method} {path}") or answers.get(f"* {path}")

    def next_in_sequence(self, route, sequence):
        """One answer per request, in order; the last one repeats."""
        answers = sequence["answers"]
        key = (route, sequence.get("id"))
        with self.lock:
            served = self.served.get(key, 0)
            self.served[key] = served + 1
        return answers[min(served, len(answers) - 1)]

    def complete_later(self, path, seconds):
        """Completes a browser page (payment, card, confirmation) as if it was visited `seconds` later."""
        def visit():
            with self.lock:
                Routes(self, "").page(path)
                self.save()
        timer = threading.Timer(float(seconds), visit)
        timer.daemon = True
        timer.start()


def new_code():
    return "".join(secrets.choice(CODE_ALPHABET) for _ in range(8))


def normalised_code(text):
    return re.sub(r"[^A-Z0-9]", "", str(text).upper())


def validation(field, message):
    return 422, {"detail": [{"loc": ["body", field], "msg": message, "type": "value_error"}]}


def recent(stamps, now, window):
    return [t for t in stamps if now - t < window]


class Routes:
    """The hub's routes. Each returns (status, JSON body) and runs under the state lock."""

    def __init__(self, hub, base):
        self.hub = hub
        self.state = hub.state
        self.base = base
        self.now = time.time()

    # --- helpers

    def device_for(self, headers):
        value = headers.get("Authorization", "")
        if not value.startswith("Bearer "):
            return None, (401, {"detail": "Not authenticated"})
        token = value[len("Bearer "):]
        for device in self.state["devices"]:
            if device["token"] == token and not device["revoked"]:
                device["last_seen"] = self.now
                return device, None
        return None, (403, {"detail": "This device was disconnected."})

    def account(self, device):
        emails = self.state["emails"]
        main = next((e["email"] for e in emails if e["main"]), "")
        return 200, {
            "main_email": main,
            "emails": emails,
            "devices": [
                {"id": d["id"], "name": d["name"], "created_at": d["created_at"], "last_seen": d["last_seen"],
                 "app_version": d["app_version"], "this": d["id"] == device["id"]}
                for d in self.state["devices"] if not d["revoked"]
            ],
        }

    def offered(self, usd):
        return next((b for b in self.state["billing"]["bundles"] if b["usd"] == usd), None)

    def add_hours(self, usd, kind):
        billing = self.state["billing"]
        bundle = self.offered(usd)
        billing["paid_hours"] += bundle["hours"]
        billing["balance_usd"] += usd
        billing["discount_percent"] = None
        self.state["charges"].insert(0, {"kind": kind, "at": self.now, "amount_usd": float(usd), "hours": bundle["hours"]})
        return bundle["hours"]

    def save_card(self):
        self.state["billing"]["card"] = {"brand": "visa", "last4": "4242", "exp_month": 4, "exp_year": 2031}

    # --- unauthenticated routes

    def get_health(self, headers, body):
        return 200, {"status": "ok"}

    def post_email_code(self, headers, body):
        email = body.get("email")
        if not isinstance(email, str) or not EMAIL.match(email):
            return validation("email", "value is not a valid email address")
        asked = recent(self.state["email_codes_asked"], self.now, 3600)
        if len(asked) >= 5:
            return 429, {"detail": "Too many codes asked for."}
        self.state["email_codes_asked"] = asked + [self.now]
        if any(e["email"].lower() == email.lower() for e in self.state["emails"]):
            code = new_code()
            self.state["codes"].append({"code": code, "kind": "email", "expires": self.now + CODE_LIFETIME, "used": False})
            self.state["outbox"].append({"to": email, "code": code, "at": self.now})
            print(f"standin hub: sign-in code for {email}: {code[:4]}-{code[4:]}", file=sys.stderr, flush=True)
        return 200, {}

    def post_pair(self, headers, body):
        code, name = body.get("code"), body.get("device_name")
        if not isinstance(code, str):
            return validation("code", "field required")
        tries = recent(self.state["bad_code_tries"], self.now, 900)
        if len(tries) >= 5:
            return 429, {"detail": "Too many tries.", "retry_after": int(900 - (self.now - tries[0])) + 1}
        wanted = normalised_code(code)
        for entry in self.state["codes"]:
            if entry["code"] == wanted and not entry["used"] and entry["expires"] > self.now:
                entry["used"] = True
                device = {"id": self.state["next_device_id"], "name": name if isinstance(name, str) and name else "Mac",
                          "token": secrets.token_urlsafe(24), "created_at": self.now, "last_seen": self.now,
                          "app_version": "", "revoked": False}
                self.state["next_device_id"] += 1
                self.state["devices"].append(device)
                return 200, {"device_token": device["token"], "slug": self.state["slug"],
                             "billing": self.state["billing_mode"], "congregation": self.state["congregation"]}
        self.state["bad_code_tries"] = tries + [self.now]
        return 403, {"error": "bad_code", "detail": "That code is wrong or has expired."}

    # --- account, e-mails, devices

    def get_account(self, device, body):
        return self.account(device)

    def post_emails(self, device, body):
        email, main = body.get("email"), body.get("main", False)
        if not isinstance(email, str) or not EMAIL.match(email):
            return validation("email", "value is not a valid email address")
        emails = self.state["emails"]
        if any(e["email"].lower() == email.lower() for e in emails):
            return 409, {"error": "exists", "detail": "That address is already on the account."}
        if main is True:
            for e in emails:
                e["main"] = False
        emails.append({"email": email, "main": main is True})
        return self.account(device)

    def post_emails_main(self, device, body):
        entry = next((e for e in self.state["emails"] if e["email"] == body.get("email")), None)
        if entry is None:
            return 404, {"error": "not_found", "detail": "That address isn't on the account."}
        for e in self.state["emails"]:
            e["main"] = e is entry
        return self.account(device)

    def post_emails_remove(self, device, body):
        entry = next((e for e in self.state["emails"] if e["email"] == body.get("email")), None)
        if entry is None:
            return 404, {"error": "not_found", "detail": "That address isn't on the account."}
        if entry["main"]:
            return 409, {"error": "main_email", "detail": "Make another address the main one before removing this one."}
        self.state["emails"].remove(entry)
        return self.account(device)

    def post_devices_revoke(self, device, body):
        wanted = body.get("id")
        if not isinstance(wanted, int) or isinstance(wanted, bool):
            return validation("id", "value is not a valid integer")
        target = next((d for d in self.state["devices"] if d["id"] == wanted and not d["revoked"]), None)
        if target is None:
            return 404, {"error": "not_found", "detail": "No such device."}
        target["revoked"] = True
        return self.account(device)

    def post_pairing_code(self, device, body):
        made = recent(self.state["pairing_codes_made"], self.now, 3600)
        if len(made) >= 10:
            return 429, {"detail": "Too many codes this hour."}
        self.state["pairing_codes_made"] = made + [self.now]
        code = new_code()
        self.state["codes"].append({"code": code, "kind": "pairing", "expires": self.now + CODE_LIFETIME, "used": False})
        return 200, {"code": f"{code[:4]}-{code[4:]}", "expires_in": CODE_LIFETIME}

    def post_slug(self, device, body):
        slug = body.get("slug")
        if not isinstance(slug, str) or not SLUG.match(slug.strip().lower()):
            return 422, {"detail": "Use 3 to 40 letters, digits and dashes."}
        slug = slug.strip().lower()
        if slug in TAKEN_SLUGS:
            return 409, {"error": "taken", "detail": "That address is taken. Try another one."}
        self.state["slug"] = slug
        return 200, {"slug": slug}

    def post_logs(self, device, body):
        lines, note = body.get("lines"), body.get("note")
        if not isinstance(lines, list) or not isinstance(note, str) or body.get("kind") not in ("manual", "auto"):
            return validation("lines", "field required")
        ref = self.state["next_log_ref"]
        self.state["next_log_ref"] += 1
        self.state["logs"].append({"ref": ref, "device": device["id"], "kind": body["kind"], "lines": len(lines),
                                   "note": note, "at": self.now})
        return 200, {"ref": ref}

    # --- billing and payments

    def get_billing(self, device, body):
        billing = self.state["billing"]
        free_hours = billing["free_left_min"] / 60
        left = billing["paid_hours"] + free_hours
        rate = billing["usd_per_language_hour"]
        answer = {
            "billing": self.state["billing_mode"],
            "balance_usd": billing["balance_usd"],
            "language_hours_left": left,
            "paid_hours_left": billing["paid_hours"],
            "balance": {"free_left_min": billing["free_left_min"]},
            "free_resets_at": billing["free_resets_at"],
            "out_of_credit": left <= 0,
            "can_buy": billing["payments"],
            "can_save_card": billing["can_save_card"],
            "usd_per_language_hour": rate,
            "buy_usd": [b["usd"] for b in billing["bundles"]],
            "bundles": [{"usd": b["usd"], "hours": b["hours"], "usd_per_hour": round(b["usd"] / b["hours"], 2)}
                        for b in billing["bundles"]],
            "auto_topup": billing["auto_topup"],
            "message": "Out of credit. Buy hours to translate the next meeting." if left <= 0 else "",
        }
        if billing["card"] is not None:
            answer["card"] = billing["card"]
        if billing["discount_percent"] is not None:
            answer["discount"] = {"percent": billing["discount_percent"]}
        return 200, answer

    def get_usage(self, device, body):
        return 200, {"meetings": self.state["meetings"], "charges": self.state["charges"]}

    def amount(self, body):
        usd = body.get("usd")
        if isinstance(usd, bool) or not isinstance(usd, int) or self.offered(usd) is None:
            return None
        return usd

    def post_checkout(self, device, body):
        if not self.state["billing"]["payments"]:
            return 503, {"detail": "Payments are not configured."}
        usd = self.amount(body)
        if usd is None:
            return 422, {"detail": "Choose one of the offered amounts."}
        ident = secrets.token_hex(8)
        self.state["checkouts"][ident] = {"usd": usd, "save_card": body.get("save_card") is True, "done": False}
        return 200, {"url": f"{self.base}/standin/pay/{ident}"}

    def post_card_setup(self, device, body):
        if not self.state["billing"]["payments"]:
            return 503, {"detail": "Payments are not configured."}
        ident = secrets.token_hex(8)
        self.state["card_setups"][ident] = {"done": False}
        return 200, {"url": f"{self.base}/standin/card/{ident}"}

    def post_card_remove(self, device, body):
        billing = self.state["billing"]
        billing["card"] = None
        billing["auto_topup"]["enabled"] = False
        return 200, {}

    def post_topup(self, device, body):
        if not self.state["billing"]["payments"]:
            return 503, {"detail": "Payments are not configured."}
        usd, request_id = self.amount(body), body.get("request_id")
        if usd is None or not isinstance(request_id, str) or not request_id:
            return 422, {"detail": "Choose one of the offered amounts."}
        if request_id in self.state["topups"]:
            kept = self.state["topups"][request_id]
            return kept["status"], kept["answer"]
        billing = self.state["billing"]
        if billing["card"] is None:
            status, answer = 409, {"error": "no_card", "detail": "There is no saved card. Pay on the payment page."}
        elif billing["card_behaviour"] == "declines":
            status, answer = 402, {"detail": "The bank declined the card."}
        elif billing["card_behaviour"] == "requires_action":
            ident = secrets.token_hex(8)
            self.state["confirmations"][ident] = {"usd": usd, "done": False}
            status, answer = 200, {"status": "requires_action", "url": f"{self.base}/standin/confirm/{ident}"}
        else:
            hours = self.add_hours(usd, "top_up")
            status, answer = 200, {"status": "succeeded", "message": f"Payment made: {hours:g} hours were added."}
        self.state["topups"][request_id] = {"status": status, "answer": answer}
        return status, answer

    def post_auto_topup(self, device, body):
        enabled = body.get("enabled")
        if not isinstance(enabled, bool):
            return validation("enabled", "value is not a valid boolean")
        usd = self.amount(body)
        if usd is None:
            return 422, {"detail": "Choose one of the offered amounts."}
        if enabled and self.state["billing"]["card"] is None:
            return 409, {"error": "no_card", "detail": "Save a card first."}
        self.state["billing"]["auto_topup"].update({"enabled": enabled, "usd": usd})
        return 200, {}

    def post_web_link(self, device, body):
        return 200, {"url": f"{self.base}/account?session={secrets.token_hex(8)}"}

    # --- the AI vendor's key check

    def get_models(self, headers):
        if not headers.get("anthropic-version"):
            return 400, {"type": "error", "error": {"type": "invalid_request_error",
                                                    "message": "anthropic-version header is required"}}
        status = self.state["api_keys"].get(headers.get("x-api-key", ""), 401)
        if status == 200:
            return 200, {"data": [{"id": "claude-standin", "type": "model"}], "has_more": True}
        return status, {"type": "error", "error": {"type": "authentication_error", "message": "invalid x-api-key"}}

    # --- pages opened in the browser

    def page(self, path):
        match = re.fullmatch(r"/standin/(pay|card|confirm)/(\w+)", path)
        if path == "/account":
            return 200, "<h1>Riverside</h1><p>The congregation's account page.</p>"
        if path == "/start":
            return 200, "<h1>Get started</h1><p>A new church signs up here.</p>"
        if not match:
            return None
        kind, ident = match.groups()
        table = {"pay": "checkouts", "card": "card_setups", "confirm": "confirmations"}[kind]
        entry = self.state[table].get(ident)
        if entry is None:
            return 404, "<h1>Unknown payment</h1>"
        if not entry["done"]:
            entry["done"] = True
            if kind == "pay":
                self.add_hours(entry["usd"], "checkout")
                if entry["save_card"]:
                    self.save_card()
            elif kind == "card":
                self.save_card()
            else:
                self.add_hours(entry["usd"], "top_up")
        return 200, "<h1>Done</h1><p>You can close this page and go back to Vorlune.</p>"


AUTHORISED = {
    ("GET", "/api/vl/account"): Routes.get_account,
    ("POST", "/api/vl/emails"): Routes.post_emails,
    ("POST", "/api/vl/emails/main"): Routes.post_emails_main,
    ("POST", "/api/vl/emails/remove"): Routes.post_emails_remove,
    ("POST", "/api/vl/devices/revoke"): Routes.post_devices_revoke,
    ("POST", "/api/vl/pairing-code"): Routes.post_pairing_code,
    ("POST", "/api/vl/slug"): Routes.post_slug,
    ("POST", "/api/vl/logs"): Routes.post_logs,
    ("GET", "/api/vl/billing"): Routes.get_billing,
    ("GET", "/api/vl/usage"): Routes.get_usage,
    ("POST", "/api/vl/checkout"): Routes.post_checkout,
    ("POST", "/api/vl/card/setup"): Routes.post_card_setup,
    ("POST", "/api/vl/card/remove"): Routes.post_card_remove,
    ("POST", "/api/vl/topup"): Routes.post_topup,
    ("POST", "/api/vl/auto-topup"): Routes.post_auto_topup,
    ("POST", "/api/vl/web/link"): Routes.post_web_link,
}
def patch_state(routes, body):
    """Test control: merges the body into the state while the hub runs."""
    deep_merge(routes.state, body)
    return 200, {}


def release(routes, body):
    """Test control: lets the answers held under {"hold": NAME} go, and any later one under it."""
    routes.hub.holds.setdefault(str(body.get("hold")), threading.Event()).set()
    return 200, {}


def reset_state(routes, body):
    """Test control: back to the seeded state (tokens, billing, history), requests and answers untouched."""
    routes.state.clear()
    routes.state.update(seeded_state(routes.now))
    if routes.hub.seed:
        deep_merge(routes.state, routes.hub.seed)
    return 200, {}


STANDIN_CONTROL = {
    ("POST", "/standin/state"): patch_state,
    ("POST", "/standin/reset"): reset_state,
    ("POST", "/standin/release"): release,
}

OPEN = {
    ("GET", "/health"): Routes.get_health,
    ("POST", "/api/vl/email-code"): Routes.post_email_code,
    ("POST", "/api/vl/pair"): Routes.post_pair,
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandinHub/1"

    def setup(self):
        super().setup()
        # Headers and body go out as separate writes: without this each answer waits on delayed ACKs.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")

    def handle_any(self, method):
        hub = self.server.hub
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        path = urlsplit(self.path).path
        # Read before the request is recorded: a test that sees the request may change the answers.
        override = hub.override(method, path)
        hub.record(method, self.path, self.headers, raw)
        if override and override.get("hold"):
            # A test lets it go; a test that never does is not waited for forever.
            hub.hold(str(override["hold"])).wait(120)
        if override and override.get("delay"):
            time.sleep(float(override["delay"]))
        if override and override.get("drop"):
            self.drop()
            return
        if override and "redirect" in override:
            self.answer(override.get("status", 302), b"", "text/plain", {"Location": override["redirect"]})
            return
        if override and "status" in override:
            streamed = any(key in override for key in ("chunked", "trickle", "endless"))
            if "json" in override:
                body, kind = json.dumps(override["json"]).encode(), "application/json"
            elif "body_file" in override:
                # A streamed file is read as it is sent, never whole.
                path = self.prepared_path(override["body_file"])
                body = path if streamed else self.prepared_body(path)
                kind = override.get("content_type", "application/json")
            else:
                body, kind = override.get("body", "").encode("utf-8"), override.get("content_type", "text/plain; charset=utf-8")
            if streamed:
                self.stream(override["status"], body, kind, override)
            else:
                self.answer(override["status"], body, kind, truncated=bool(override.get("truncate")))
            return
        try:
            parsed = json.loads(raw.decode("utf-8")) if raw else {}
        except (ValueError, UnicodeDecodeError):
            parsed = None
        with hub.lock:
            routes = Routes(hub, f"http://{self.headers.get('Host', self.server.host)}")
            status, body, kind = self.route(routes, method, path, parsed)
            hub.save()
        if override and override.get("complete_after") is not None:
            page = self.page_in(body)
            if page:
                hub.complete_later(page, override["complete_after"])
        # The route ran and its change is kept; the answer is lost before its first byte, or cut
        # off half-way.
        if override and override.get("close_before_answer"):
            self.drop()
            return
        self.answer(status, body, kind, truncated=bool(override and override.get("drop_after")))

    @staticmethod
    def page_in(body):
        try:
            url = json.loads(body.decode("utf-8")).get("url")
        except (ValueError, AttributeError, UnicodeDecodeError):
            return None
        path = urlsplit(url).path if isinstance(url, str) else ""
        return path if re.fullmatch(r"/standin/(pay|card|confirm)/\w+", path) else None

    def prepared_path(self, name):
        """Where a file a test prepared in the state folder lies (a body of any size or kind)."""
        if os.path.basename(name) != name:
            raise ValueError("body_file names a file in the state folder")
        return os.path.join(self.server.hub.dir, name)

    @staticmethod
    def prepared_body(path):
        with open(path, "rb") as f:
            return f.read()

    @staticmethod
    def pieces(body, size):
        """The body (bytes, or the path of a prepared file, read piece by piece) in pieces of `size` bytes."""
        if isinstance(body, bytes):
            for start in range(0, len(body), size):
                yield body[start:start + size]
            return
        with open(body, "rb") as f:
            while piece := f.read(size):
                yield piece

    def stream(self, status, body, content_type, shape):
        """Sends the body without a length, in chunks of 64 KB, the first at once, however large the
        body: `trickle` {"bytes": n, "every": seconds} sends n bytes at a time with a pause between;
        `endless` sends the body again and again until the client goes away."""
        trickle = shape.get("trickle") or {}
        size = max(1, int(trickle.get("bytes", 64 * 1024)))
        pause = float(trickle.get("every", 0))
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            while True:
                for piece in self.pieces(body, size):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.flush()
                    if pause:
                        time.sleep(pause)
                if not shape.get("endless"):
                    break
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def route(self, routes, method, path, parsed):
        key = (method, path)
        if key in STANDIN_CONTROL:
            status, answer = STANDIN_CONTROL[key](routes, parsed if isinstance(parsed, dict) else {})
            return status, json.dumps(answer).encode(), "application/json"
        if key == ("GET", "/v1/models"):
            status, answer = routes.get_models(self.headers)
            return status, json.dumps(answer).encode(), "application/json"
        if method == "GET":
            page = routes.page(path)
            if page is not None:
                return page[0], page[1].encode("utf-8"), "text/html; charset=utf-8"
        handler = AUTHORISED.get(key) or OPEN.get(key)
        if handler is None:
            known = any(p == path for (_, p) in list(AUTHORISED) + list(OPEN))
            status, answer = (405, {"detail": "Method Not Allowed"}) if known else (404, NOT_FOUND)
            return status, json.dumps(answer).encode(), "application/json"
        if method == "POST" and not isinstance(parsed, dict):
            status, answer = 422, {"detail": [{"loc": ["body"], "msg": "Input should be a valid dictionary",
                                               "type": "dict_type"}]}
        elif key in OPEN:
            status, answer = handler(routes, self.headers, parsed or {})
        else:
            device, refusal = routes.device_for(self.headers)
            status, answer = refusal if refusal else handler(routes, device, parsed or {})
        return status, json.dumps(answer).encode(), "application/json"

    def answer(self, status, body, content_type, extra=None, truncated=False):
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            # A truncated answer announces more than it sends, then the connection closes.
            self.send_header("Content-Length", str(len(body) + (1000 if truncated else 0)))
            for name, value in (extra or {}).items():
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)
            if truncated:
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--state-dir", help="folder for state.json, control.json and requests.jsonl")
    parser.add_argument("--verbose", action="store_true", help="log every request on standard error")
    parser.add_argument("--seed", help="JSON file deep-merged into the state before the first request")
    args = parser.parse_args()
    state_dir = args.state_dir or tempfile.mkdtemp(prefix="vorlune-standin-hub-")
    os.makedirs(state_dir, exist_ok=True)
    server = Server((args.host, args.port), Handler)
    seed = None
    if args.seed:
        with open(args.seed, encoding="utf-8") as f:
            seed = json.load(f)
    server.hub = Hub(state_dir, seed)
    server.host = f"{args.host}:{server.server_address[1]}"
    server.verbose = args.verbose
    port = server.server_address[1]
    with open(os.path.join(state_dir, "port"), "w", encoding="utf-8") as f:
        f.write(f"{port}\n")
    print(port, flush=True)
    print(f"standin hub: http://{server.host} (state in {state_dir})", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
