#!/usr/bin/env python3
"""Runs two builds of vantrix-cli on the same projects and compares every output byte for byte.

    bench/compare_cli_outputs.py [--quick] OLD_CLI NEW_CLI [PROJECT ...]

Without projects it takes examples/plant.vtlx and every .vtlx, .xml and .vtlt file under
tests/data. For each project: dump, roundtrip, render (every picture ending, the first diagram and
"-d all" into one PDF), page (the first elements of every diagram), matrix, risk and report (every
kind) as workbook and CSV. Exit codes, standard output, standard error and written files are
compared; workbooks are compared part by part. Prints each difference and exits 1 when there is one.
--quick runs the whole set on examples/plant.vtlx only and, on the other projects, one command of
each kind (dump, roundtrip, PNG and SVG, pages, matrix, risk, the barriers and gates reports).
"""
import json
import os
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A fixed hash seed: the PDF writer orders its fonts by hash, which otherwise changes from run to run.
ENV = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_HASH_SEED="0")


def projects(arguments):
    if arguments:
        return arguments
    found = [os.path.join(ROOT, "examples", "plant.vtlx")]
    for folder, _, files in os.walk(os.path.join(ROOT, "tests", "data")):
        for name in sorted(files):
            if name.endswith((".vtlx", ".xml", ".vtlt")):
                found.append(os.path.join(folder, name))
    return sorted(found)


def run(cli, arguments, out_dir):
    """Exit code, output, error text and the written files of one run, with out_dir as OUT's folder."""
    appdata = tempfile.mkdtemp(prefix="appdata-")
    env = dict(ENV, APPDATA=appdata)
    try:
        done = subprocess.run([cli] + arguments, capture_output=True, timeout=300, env=env)
        code, out, err = done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        code, out, err = "timeout", b"", b""
    files = {}
    for folder, _, names in os.walk(out_dir):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as handle:
                files[os.path.relpath(path, out_dir)] = handle.read()
    return code, out, err.replace(out_dir.encode(), b"OUT"), files


def parts(data):
    """A workbook's parts (the package's own time stamps aside); a PDF without its creation date;
    any other file as it is."""
    if data[:4] == b"%PDF":
        import re
        return {"": re.sub(rb"/CreationDate \(D:[0-9Z+\-']*\)", b"", data)}
    if data[:2] != b"PK":
        return {"": data}
    import io
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        return {name: package.read(name) for name in package.namelist()}


QUICK = {("dump",), ("roundtrip",), ("render", ".png"), ("render", ".svg"), ("matrix", ".csv"),
         ("risk", ".xlsx"), ("report", "barriers", ".xlsx"), ("report", "gates", ".csv"), ("page",)}


def quick(arguments):
    """Whether the quick set holds the command."""
    words = [arguments[0]] + [a for a in arguments[1:] if a in ("barriers", "gates")]
    ending = os.path.splitext(arguments[-1])[1] if arguments[-1].startswith("OUT/") else ""
    if arguments[-1].endswith(".tra.png"):
        ending = ".tra.png"
    return any(tuple(words[:len(k) - 1] + [ending])[:len(k)] == k or tuple(words) == k for k in QUICK)


def commands(project, new_cli):
    yield ["dump", project], None
    yield ["roundtrip", project, "-o", "OUT/roundtrip" + os.path.splitext(project)[1]], None
    for ending in (".png", ".tra.png", ".bmp", ".svg", ".pdf"):
        yield ["render", project, "-o", "OUT/picture" + ending], None
    yield ["render", project, "-d", "all", "-o", "OUT/all.pdf"], None
    yield ["matrix", project, "-o", "OUT/matrix.csv"], None
    yield ["matrix", project, "--names", "-o", "OUT/matrix.xlsx"], None
    for which in ("--consequences", "--critical-events"):
        for ending in (".csv", ".xlsx"):
            yield ["risk", project, which, "-o", "OUT/risk" + ending], None
    for kind in ("barriers", "generic-barriers", "barrier-types", "common-elements", "gates", "conditions",
                 "measures", "management-issues", "diagrams", "event-tree-branches"):
        for ending in (".csv", ".xlsx"):
            yield ["report", project, "-k", kind, "-o", "OUT/report" + ending], None
    # Pages of the first elements of each diagram, named by the dump.
    done = subprocess.run([new_cli, "dump", project], capture_output=True, env=ENV)
    try:
        dump = json.loads(done.stdout)
    except ValueError:
        return
    for diagram in dump.get("diagrams", [])[:3]:
        for operation in diagram.get("operations", [])[:3]:
            yield ["page", project, "-d", diagram.get("name", ""), "-e", operation.get("name", ""),
                   "-o", "OUT/page.html"], None


def main():
    if len([a for a in sys.argv[1:] if a != "--quick"]) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    arguments_given = sys.argv[1:]
    quick_only = arguments_given[:1] == ["--quick"]
    if quick_only:
        arguments_given = arguments_given[1:]
    old_cli, new_cli = arguments_given[0], arguments_given[1]
    differences = 0
    runs = 0
    for project in projects(arguments_given[2:]):
        for arguments, _ in commands(project, new_cli):
            if quick_only and not project.endswith("examples/plant.vtlx") and not quick(arguments):
                continue
            results = []
            for cli in (old_cli, new_cli):
                out_dir = tempfile.mkdtemp(prefix="cmp-")
                concrete = [a.replace("OUT", out_dir) if a.startswith("OUT/") else a for a in arguments]
                results.append(run(cli, concrete, out_dir))
            runs += 1
            (old_code, old_out, old_err, old_files), (new_code, new_out, new_err, new_files) = results
            label = " ".join(os.path.relpath(a, ROOT) if a == project else a for a in arguments)
            problems = []
            if old_code != new_code:
                problems.append("exit %s -> %s" % (old_code, new_code))
            if old_out != new_out:
                problems.append("standard output differs")
            if old_err != new_err:
                problems.append("standard error differs:\n      old: %r\n      new: %r" % (old_err[:300], new_err[:300]))
            if sorted(old_files) != sorted(new_files):
                problems.append("files %s -> %s" % (sorted(old_files), sorted(new_files)))
            for name in sorted(set(old_files) & set(new_files)):
                old_parts, new_parts = parts(old_files[name]), parts(new_files[name])
                changed = [p for p in sorted(set(old_parts) | set(new_parts))
                           if old_parts.get(p) != new_parts.get(p) and p != "docProps/core.xml"]
                if changed:
                    problems.append("%s differs in %s" % (name, ", ".join(p or "its bytes" for p in changed)))
            if problems:
                differences += 1
                print("DIFFERENT: %s\n    %s" % (label, "\n    ".join(problems)))
    print("%d runs compared, %d with differences" % (runs, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
