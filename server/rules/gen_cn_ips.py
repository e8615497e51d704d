#!/usr/bin/env python3
"""Generates cn_ip.txt, the built-in mainland-China address ranges of vesk-client.

Regenerate (from the repository root, after scripts/install-deps.sh):

    python3 server/rules/gen_cn_ips.py > server/rules/cn_ip.txt

Check the country table and tree walk against geoiplookup (Debian package geoip-bin):

    python3 server/rules/gen_cn_ips.py --self-check

Source: Debian package geoip-database, files /usr/share/GeoIP/GeoIP.dat and
/usr/share/GeoIP/GeoIPv6.dat (legacy MaxMind GeoLite Country, binary tree format).
Copyright 2007-2015 MaxMind LLC; licence: MaxMind's OpenDataLicense as stated in
/usr/share/doc/geoip-database/copyright.
"This product includes GeoLite data created by MaxMind, available from http://maxmind.com/"
The licence text travels with the data in cn_ip.NOTICE.

Output: one network per line in CIDR notation, line feed after each, no comments; IPv4 first,
then IPv6, each ascending; adjacent and overlapping ranges merged, then split into the fewest
CIDR blocks. IPv6 blocks that only restate IPv4 space (IPv4-compatible ::/96, IPv4-mapped
::ffff:0:0/96) are left out: IPv4 comes from GeoIP.dat.

Python 3 standard library only.
"""

import argparse
import ipaddress
import random
import shutil
import subprocess
import sys

GEOIP_V4 = "/usr/share/GeoIP/GeoIP.dat"
GEOIP_V6 = "/usr/share/GeoIP/GeoIPv6.dat"

COUNTRY_BEGIN = 16776960
RECORD_LENGTH = 3
STRUCTURE_INFO_MAX_SIZE = 20
COUNTRY_EDITION = 1
COUNTRY_EDITION_V6 = 12

# Country ids of the legacy GeoIP databases: a record's value minus COUNTRY_BEGIN indexes this
# table (libGeoIP's GeoIP_country_code).
COUNTRY_CODES = (
    "--", "AP", "EU", "AD", "AE", "AF", "AG", "AI", "AL", "AM", "CW", "AO", "AQ", "AR", "AS",
    "AT", "AU", "AW", "AZ", "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BM", "BN",
    "BO", "BR", "BS", "BT", "BV", "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI",
    "CK", "CL", "CM", "CN", "CO", "CR", "CU", "CV", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM",
    "DO", "DZ", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "FI", "FJ", "FK", "FM", "FO", "FR",
    "SX", "GA", "GB", "GD", "GE", "GF", "GH", "GI", "GL", "GM", "GN", "GP", "GQ", "GR", "GS",
    "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IN", "IO", "IQ",
    "IR", "IS", "IT", "JM", "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW",
    "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC",
    "MD", "MG", "MH", "MK", "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV",
    "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU",
    "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM", "PN", "PR", "PS", "PT", "PW",
    "PY", "QA", "RE", "RO", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ",
    "SK", "SL", "SM", "SN", "SO", "SR", "ST", "SV", "SY", "SZ", "TC", "TD", "TF", "TG", "TH",
    "TJ", "TK", "TM", "TN", "TO", "TL", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US",
    "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "RS", "ZA",
    "ZM", "ME", "ZW", "A1", "A2", "O1", "AX", "GG", "IM", "JE", "BL", "MF", "BQ", "SS", "O1",
)

# IPv6 space that only embeds IPv4 addresses.
IPV4_IN_V6 = (
    ipaddress.IPv6Network("::/96"),
    ipaddress.IPv6Network("::ffff:0:0/96"),
)


class Database:
    """A legacy GeoIP country database (IPv4 or IPv6 edition) read into memory."""

    def __init__(self, path, bits):
        with open(path, "rb") as f:
            self.data = f.read()
        self.bits = bits
        edition = self._edition()
        expected = COUNTRY_EDITION if bits == 32 else COUNTRY_EDITION_V6
        if edition != expected:
            raise SystemExit(f"{path}: database edition {edition}, expected {expected}")

    def _edition(self):
        # The structure info sits in the last bytes: three 0xFF bytes, then the edition byte.
        end = len(self.data)
        for back in range(STRUCTURE_INFO_MAX_SIZE):
            pos = end - 3 - back
            if pos < 0:
                break
            if self.data[pos:pos + 3] == b"\xff\xff\xff":
                edition = self.data[pos + 3] if pos + 3 < end else COUNTRY_EDITION
                return edition - 105 if edition >= 105 else edition
        return COUNTRY_EDITION

    def record(self, node, bit):
        off = (2 * node + bit) * RECORD_LENGTH
        b = self.data[off:off + RECORD_LENGTH]
        if len(b) != RECORD_LENGTH:
            raise SystemExit(f"corrupt database: node {node} beyond end of file")
        return b[0] | (b[1] << 8) | (b[2] << 16)

    def leaves(self):
        """Yields (first address as int, prefix length, country id) for every leaf of the tree."""
        stack = [(0, 0, 0)]  # node, address so far, depth
        while stack:
            node, addr, depth = stack.pop()
            if depth >= self.bits:
                raise SystemExit("corrupt database: tree deeper than the address")
            for bit in (1, 0):
                child = addr | (bit << (self.bits - 1 - depth))
                value = self.record(node, bit)
                if value >= COUNTRY_BEGIN:
                    yield child, depth + 1, value - COUNTRY_BEGIN
                else:
                    stack.append((value, child, depth + 1))

    def lookup(self, addr):
        node = 0
        for depth in range(self.bits):
            bit = (addr >> (self.bits - 1 - depth)) & 1
            value = self.record(node, bit)
            if value >= COUNTRY_BEGIN:
                return value - COUNTRY_BEGIN
            node = value
        raise SystemExit("corrupt database: no leaf on the path")


def country_ranges(db, country_id):
    """Merged [first, last] integer ranges of one country, ascending."""
    ranges = []
    for start, prefix, cid in db.leaves():
        if cid == country_id:
            ranges.append((start, start + (1 << (db.bits - prefix)) - 1))
    ranges.sort()
    merged = []
    for first, last in ranges:
        if merged and first <= merged[-1][1] + 1:
            merged[-1][1] = max(merged[-1][1], last)
        else:
            merged.append([first, last])
    return merged


def cidrs(ranges, address_class):
    nets = []
    for first, last in ranges:
        nets.extend(ipaddress.summarize_address_range(address_class(first), address_class(last)))
    return nets


def generate(country):
    country_id = COUNTRY_CODES.index(country)
    v4 = cidrs(country_ranges(Database(GEOIP_V4, 32), country_id), ipaddress.IPv4Address)
    v6 = [
        n
        for n in cidrs(country_ranges(Database(GEOIP_V6, 128), country_id), ipaddress.IPv6Address)
        if not any(n.subnet_of(e) or e.subnet_of(n) for e in IPV4_IN_V6)
    ]
    return "".join(f"{n}\n" for n in v4 + v6)


def _tool_code(tool, addr):
    out = subprocess.run([tool, addr], capture_output=True, text=True, check=True).stdout
    if "IP Address not found" in out or ":" not in out:
        return "--"
    return out.split(":", 1)[1].strip().split(",", 1)[0]


def self_check(samples):
    """Compares this reader's country codes with geoiplookup's on known and random addresses."""
    tools = {32: shutil.which("geoiplookup"), 128: shutil.which("geoiplookup6")}
    if not all(tools.values()):
        raise SystemExit("geoiplookup/geoiplookup6 not found (Debian package geoip-bin)")
    rng = random.Random(1)
    known = {
        32: ["1.0.1.1", "114.114.114.114", "223.5.5.5", "202.96.128.86", "36.110.1.1", "8.8.8.8"],
        128: ["2400:da00::6666", "240e::1", "2001:4860::8888"],
    }
    checked = mismatches = 0
    for bits, path in ((32, GEOIP_V4), (128, GEOIP_V6)):
        db = Database(path, bits)
        # A random address inside randomly chosen leaves covers many countries of the table.
        leaves = [leaf for leaf in db.leaves() if leaf[2] != 0]
        addrs = [ipaddress.ip_address(a) for a in known[bits]]
        for start, prefix, _ in rng.sample(leaves, min(samples, len(leaves))):
            host = rng.getrandbits(bits - prefix) if prefix < bits else 0
            addrs.append(ipaddress.ip_address(start | host) if bits == 32
                         else ipaddress.IPv6Address(start | host))
        for a in addrs:
            ours = COUNTRY_CODES[db.lookup(int(a))]
            theirs = _tool_code(tools[bits], str(a))
            checked += 1
            if ours != theirs:
                mismatches += 1
                print(f"{a}: ours {ours}, geoiplookup {theirs}", file=sys.stderr)
    print(f"{checked} addresses checked, {mismatches} mismatches", file=sys.stderr)
    return 1 if mismatches else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--country", default="CN", help="two-letter code (default CN)")
    parser.add_argument("--self-check", action="store_true", help="compare with geoiplookup")
    parser.add_argument("--samples", type=int, default=300)
    args = parser.parse_args()
    if args.self_check:
        return self_check(args.samples)
    if args.country not in COUNTRY_CODES:
        raise SystemExit(f"unknown country code {args.country}")
    sys.stdout.write(generate(args.country))
    return 0


if __name__ == "__main__":
    sys.exit(main())
