#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_rules_zip: small valid rules archives, so the fuzzer starts past
opening the archive and spends its time in the entries. Run from anywhere; rerun after changing
the archive's entries:  tests/fuzz/make-rules-zip-seeds.py"""
import io
import pathlib
import zipfile

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "fuzz_rules_zip"

CN = "# mainland suffixes\ncn\nexample.cn\n.Baidu.COM.\n"
INTL = "google.com\n  youtube.com  \n"
BLOCK = "ads.example.test\n"
CN_IP = "1.0.1.0/24\n2001:250::/31\n# comment\n10.0.0.1\nbad/99\n"

SEEDS = {
    "all-four-deflated": ([("cn_suffixes.txt", CN), ("intl_suffixes.txt", INTL), ("blocklist.txt", BLOCK),
                           ("cn_ip.txt", CN_IP)], zipfile.ZIP_DEFLATED),
    "all-four-stored": ([("cn_suffixes.txt", CN), ("intl_suffixes.txt", INTL), ("blocklist.txt", BLOCK),
                         ("cn_ip.txt", CN_IP)], zipfile.ZIP_STORED),
    "suffixes-only": ([("cn_suffixes.txt", CN), ("intl_suffixes.txt", INTL)], zipfile.ZIP_DEFLATED),
    "ranges-only": ([("cn_ip.txt", CN_IP)], zipfile.ZIP_STORED),
    "empty-entries": ([("cn_suffixes.txt", ""), ("cn_ip.txt", "")], zipfile.ZIP_STORED),
    "unknown-and-nested": ([("readme.txt", "ignored\n"), ("dir/cn_suffixes.txt", CN), ("cn_suffixes.txt", "cn\r\n")],
                           zipfile.ZIP_DEFLATED),
    "no-entries": ([], zipfile.ZIP_STORED),
}


def archive(entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=method) as z:
        for name, text in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))  # fixed, so reruns give the same bytes
            info.compress_type = method
            z.writestr(info, text)
    return buffer.getvalue()


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (entries, method) in SEEDS.items():
        (OUT / (name + ".zip")).write_bytes(archive(entries, method))


if __name__ == "__main__":
    main()
