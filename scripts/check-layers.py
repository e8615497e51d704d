#!/usr/bin/env python3
"""Checks that the app's folders depend on each other one way only.

Reads, for every folder under Tivolan/, the quoted #includes of its C++ files, the Tivolan targets in
its CMake link lists and the Tivolan modules its QML files import, and fails on every use of a folder
that the folder's tier may not reach: a feature never uses App or another feature.

Usage: check-layers.py [--root DIR]   (DIR holds Tivolan/; the repository by default)
"""
import argparse
import pathlib
import re
import sys

# Lowest first. A folder may use its own tier's folders only where the tier says so.
FLOOR = ["Common", "Platform", "API", "Design", "Animation", "Controls"]
SERVICES = ["Nodes", "Connection"]  # what the features show and drive
FEATURES = ["Home", "SignIn", "Account", "Sharing"]
TOP = ["App"]

# Uses that are known and kept on purpose, each with why: (from, to, kind) -> reason.
KNOWN = {
    ("Home", "Sharing", "include"): "the home screen offers the usage-report poster when a session ends",
    ("Home", "Sharing", "link"): "the home screen offers the usage-report poster when a session ends",
    ("Sharing", "App", "link"): "the share views use the shell's QML controls until they have a module of their own",
    ("Sharing", "App", "import"): "the share views use the shell's QML controls until they have a module of their own",
}


def allowed(source, target):
    if source == target:
        return True
    if source in TOP:
        return True
    if source in FEATURES:
        return target in FLOOR or target in SERVICES
    if source in SERVICES:
        return target in FLOOR or target in SERVICES
    if source == "Common":
        return False
    if source in FLOOR:
        return target in FLOOR[: FLOOR.index(source)] or target == "Common"
    return False


def folder_of(path, app):
    return path.relative_to(app).parts[0]


def targets_by_folder(app):
    """Maps each CMake target defined under Tivolan/ (and the plugin targets Qt derives) to its folder."""
    owner = {}
    for cmake in app.rglob("CMakeLists.txt"):
        if cmake.parent == app:
            continue
        text = cmake.read_text(encoding="utf-8")
        for name in re.findall(r"(?:add_library|qt_add_library|qt_add_qml_module)\(\s*(tivolan_\w+)", text):
            owner[name] = folder_of(cmake, app)
            owner[name + "plugin"] = folder_of(cmake, app)
    return owner


def module_folder(uri, folders):
    parts = uri.split(".")
    if len(parts) < 2 or parts[0] != "Tivolan":
        return None
    return "App" if parts[1] == "Shell" else (parts[1] if parts[1] in folders else None)


def uses(app):
    """Yields (from, to, kind, where) for every use of one Tivolan folder by another."""
    folders = {p.name for p in app.iterdir() if p.is_dir()}
    owner = targets_by_folder(app)
    for path in sorted(app.rglob("*")):
        if not path.is_file():
            continue
        source = folder_of(path, app)
        if path.suffix in (".h", ".cpp", ".in"):
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = re.match(r'\s*#\s*include\s+"(\w+)/', line)
                if match and match.group(1) in folders:
                    yield source, match.group(1), "include", f"{path}:{number}"
        elif path.name == "CMakeLists.txt" and path.parent != app:
            text = path.read_text(encoding="utf-8")
            for block in re.findall(r"target_link_libraries\(([^)]*)\)", text):
                for name in re.findall(r"\btivolan_\w+", block.split(None, 1)[1] if " " in block.strip() else ""):
                    if name in owner:
                        yield source, owner[name], "link", f"{path}: {name}"
        elif path.suffix == ".qml":
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = re.match(r"\s*import\s+(Tivolan\.\w+)", line)
                target = module_folder(match.group(1), folders) if match else None
                if target:
                    yield source, target, "import", f"{path}:{number}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    app = pathlib.Path(parser.parse_args().root) / "Tivolan"
    known_folders = set(FLOOR + SERVICES + FEATURES + TOP)
    faults = []
    for folder in sorted(p.name for p in app.iterdir() if p.is_dir()):
        if folder not in known_folders:
            faults.append(f"Tivolan/{folder}: a folder with no tier; add it to scripts/check-layers.py")
    for source, target, kind, where in uses(app):
        if allowed(source, target) or (source, target, kind) in KNOWN:
            continue
        faults.append(f"{source} -> {target} ({kind}) at {where}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} use(s) against the layering: a feature uses the floor (Common, Platform, API,"
              " Design, Animation, Controls) and Nodes/Connection, never App or another feature")
        return 1
    print("layers: every use points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
