#!/usr/bin/env python3
"""Checks the build against the table of targets in docs/ARCHITECTURE.md.

Every library and program of the build (tests and benchmarks aside) must have
a row; it may link only the targets its row lists, and its sources may include
only headers of its own folders and of the targets it may use, directly or
through them. Qt may be linked only where the row says so.

    check_layers.py SOURCE_DIR TARGET_LINKS_FILE
"""
import os
import re
import sys


def read_table(doc):
    """target -> (folders, allowed links, planned)"""
    rows = {}
    in_table = False
    for line in open(doc, encoding="utf-8"):
        if line.startswith("| target |"):
            in_table = True
            continue
        if in_table and not line.startswith("|"):
            in_table = False
        if not in_table or line.startswith("|---"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        planned = "planned" in cells[0]
        names = re.findall(r"`([^`]+)`", cells[0])
        folders = [f.rstrip("/") for f in re.findall(r"`([^`]+)`", cells[1])]
        links = set(re.findall(r"`([^`]+)`", cells[2]))
        qt = re.search(r"\bQt\b", cells[2]) is not None
        for name in names:
            rows[name] = {"folders": folders, "links": links, "qt": qt, "planned": planned}
    return rows


def main():
    source, links_file = sys.argv[1], sys.argv[2]
    rows = read_table(os.path.join(source, "docs", "ARCHITECTURE.md"))
    built = {}
    for line in open(links_file, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line:
            continue
        name, folder, links = line.split("|")
        built[name] = {"folder": folder, "links": [l for l in links.split(";") if l]}
    errors = []
    for name, target in sorted(built.items()):
        row = rows.get(name)
        if row is None:
            errors.append(f"{name} ({target['folder']}/): no row in docs/ARCHITECTURE.md")
            continue
        if row["planned"]:
            errors.append(f"{name}: built, but its row says planned")
        for link in target["links"]:
            link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
            if link.startswith("Qt6::"):
                if not row["qt"]:
                    errors.append(f"{name} links {link}: its row does not allow Qt")
            elif link in built and link not in row["links"]:
                errors.append(f"{name} links {link}, which its row does not list")

    # The folders each target owns, and what the files there may include.
    def closure(name, seen):
        for link in rows.get(name, {}).get("links", ()):
            if link in rows and link not in seen:
                seen.add(link)
                closure(link, seen)
        return seen

    owners = {}
    for name, row in rows.items():
        if row["planned"]:
            continue
        for folder in row["folders"]:
            owners.setdefault(folder, set()).add(name)

    def owning_folder(path):
        best = None
        for folder in owners:
            if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
                best = folder
        return best

    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    for folder in sorted(owners):
        base = os.path.join(source, folder)
        if not os.path.isdir(base):
            errors.append(f"{folder}/: in the table, but not in the tree")
            continue
        for dirpath, _, files in os.walk(base):
            rel_dir = os.path.relpath(dirpath, source)
            if owning_folder(rel_dir) != folder:
                continue
            allowed = set()
            for name in owners[folder]:
                allowed |= {name} | closure(name, set())
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                for number, text in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    m = include.match(text)
                    if not m:
                        continue
                    target_path = m.group(1)
                    if os.path.exists(os.path.join(dirpath, target_path)):
                        continue  # beside the file: its own folder
                    if not os.path.exists(os.path.join(source, target_path)):
                        continue  # generated, or not ours
                    home = owning_folder(os.path.dirname(target_path))
                    if home is None or home == folder:
                        continue
                    if not owners[home] & allowed:
                        errors.append(
                            f"{os.path.relpath(path, source)}:{number}: includes {target_path} "
                            f"({', '.join(sorted(owners[home]))}), which {', '.join(sorted(owners[folder]))} may not use")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering error(s) against docs/ARCHITECTURE.md")
        return 1
    print(f"layering: {len(built)} targets agree with docs/ARCHITECTURE.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
