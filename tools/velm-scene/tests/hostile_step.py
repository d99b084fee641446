#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Hostile STEP files, made at test time from the shared test files, run through velm-scene.

Three passes, each selected by its flag:

  --cases   one targeted edit per fault the reader must survive (a view naming a camera that
            is gone, a datum reference without its datum, a product that contains itself, a
            deep chain of products, indices past 32 bits, non-finite coordinates, files cut
            short, ...), each with the exit code and the words on stderr it must give;
  --random  a seeded pass of random truncations and byte flips of the small files, each of
            which must end with an allowed exit code;
  --writes  exports stopped by SIGTERM and SIGINT while they write, and a staging folder left
            by a process that no longer runs.

Every run must end by itself (no signal, no time-out), print no sanitizer report and leave no
staging folder behind. Prints one line per failure and a summary; exits 1 on any failure.
"""

import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

RECORD = re.compile(rb"#(\d+)\s*=")
SANITIZER = re.compile(rb"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:")
TIMEOUT = 120


def records(text):
    """The data section's records: id -> (start, end) byte span, end past the ';'."""
    spans = {}
    data = text.find(b"DATA;")
    at = data + 5
    while True:
        match = RECORD.search(text, at)
        if not match:
            break
        start = match.start()
        i = match.end()
        quoted = False
        while i < len(text) and (quoted or text[i : i + 1] != b";"):
            if text[i : i + 1] == b"'":
                quoted = not quoted
            i += 1
        spans[int(match.group(1))] = (start, i + 1)
        at = i + 1
    return spans


def body(text, ident):
    start, end = records(text)[ident]
    return text[start:end]


def replace(text, ident, old, new, count=1):
    """Replaces old by new (count times, 0 for all) inside record #ident."""
    start, end = records(text)[ident]
    record = text[start:end]
    assert old in record, (ident, old, record[:200])
    record = record.replace(old, new, count if count else -1)
    return text[:start] + record + text[end:]


def delete(text, ident):
    start, end = records(text)[ident]
    return text[:start] + text[end:]


def append(text, lines):
    """Adds records at the end of the data section."""
    end = text.rfind(b"ENDSEC;")
    return text[:end] + b"".join(line.encode() + b"\n" for line in lines) + text[end:]


def first_record(text, entity_type):
    pattern = re.compile(rb"#(\d+)\s*=\s*" + entity_type.encode() + rb"\s*\(")
    return int(pattern.search(text).group(1))


def cut(text, fraction, closing):
    """The file cut at a record's end near fraction of its length, then closed by closing."""
    at = text.rfind(b";", 0, int(len(text) * fraction)) + 1
    return text[:at] + b"\n" + closing


def product_chain(text, depth):
    """A chain of depth products under the file's first product definition, each the next
    assembly usage of the one before."""
    top = first_record(text, "PRODUCT_DEFINITION")
    context = int(re.search(rb"PRODUCT_DEFINITION\s*\([^;]*,\s*#(\d+)\s*\)\s*;", body(text, top)).group(1))
    base = max(records(text)) + 1
    lines = []
    parent = top
    for level in range(depth):
        product, formation, definition, usage = (base + 4 * level + k for k in range(4))
        lines += [
            f"#{product}=PRODUCT('p{level}','p{level}','',());",
            f"#{formation}=PRODUCT_DEFINITION_FORMATION('','',#{product});",
            f"#{definition}=PRODUCT_DEFINITION('design','',#{formation},#{context});",
            f"#{usage}=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u{level}','u{level}','',#{parent},#{definition},$);",
        ]
        parent = definition
    return append(text, lines)


def assembly_chain(text, depth):
    """screw.step's part at the bottom of depth assemblies, each placing the next with a shape
    representation of its own, as Open CASCADE's transfer follows them."""
    base = max(records(text)) + 1
    point, axis = base, base + 1
    lines = [f"#{point}=CARTESIAN_POINT('',(0.,0.,0.));", f"#{axis}=AXIS2_PLACEMENT_3D('',#{point},$,$);"]
    size = 11
    first = base + 2
    for level in range(depth):
        p, f, d, s, r, sdr, u, us, t, rr, cd = (first + size * level + k for k in range(size))
        child, child_rep = (d + size, r + size) if level + 1 < depth else (8, 11)
        lines += [
            f"#{p}=PRODUCT('a{level}','a{level}','',(#3));",
            f"#{f}=PRODUCT_DEFINITION_FORMATION('','',#{p});",
            f"#{d}=PRODUCT_DEFINITION('design','',#{f},#10);",
            f"#{s}=PRODUCT_DEFINITION_SHAPE('','',#{d});",
            f"#{r}=SHAPE_REPRESENTATION('',(#{axis}),#1236);",
            f"#{sdr}=SHAPE_DEFINITION_REPRESENTATION(#{s},#{r});",
            f"#{u}=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u{level}','u{level}','',#{d},#{child},$);",
            f"#{us}=PRODUCT_DEFINITION_SHAPE('','',#{u});",
            f"#{t}=ITEM_DEFINED_TRANSFORMATION('','',#{axis},#{axis});",
            f"#{rr}=(REPRESENTATION_RELATIONSHIP('','',#{child_rep},#{r})"
            f"REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#{t})SHAPE_REPRESENTATION_RELATIONSHIP());",
            f"#{cd}=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#{rr},#{us});",
        ]
    return append(text, lines)


def faces(text):
    return [i for i, (s, e) in sorted(records(text).items()) if b"COMPLEX_TRIANGULATED_FACE" in text[s:e]]


def face_strips(text, ident, strips):
    """Face #ident with its strips parameter (the 7th) replaced."""
    record = body(text, ident)
    head, _, tail = record.partition(b"(")
    params = split_params(tail[: tail.rfind(b")")])
    params[6] = strips
    new = head + b"(" + b",".join(params) + b");"
    start, end = records(text)[ident]
    return text[:start] + new + text[end:]


def face_param(text, ident, index, value):
    """Record #ident with its parameter index (from 0) replaced by value."""
    record = body(text, ident)
    head, _, tail = record.partition(b"(")
    params = split_params(tail[: tail.rfind(b")")])
    params[index] = value
    start, end = records(text)[ident]
    return text[:start] + head + b"(" + b",".join(params) + b");" + text[end:]


def split_params(inner):
    params, depth, quoted, start = [], 0, False, 0
    for i, c in enumerate(inner):
        ch = chr(c)
        if ch == "'":
            quoted = not quoted
        elif quoted:
            continue
        elif ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == "," and depth == 0:
            params.append(inner[start:i])
            start = i + 1
    params.append(inner[start:])
    return params


def coordinate_list_of(text, face):
    return int(split_params(body(text, face).partition(b"(")[2])[1].strip()[1:])


def first_coordinate(text, ident, value):
    """Coordinates list #ident with its first coordinate replaced by value."""
    record = body(text, ident)
    at = record.index(b"((") + 2
    end = record.index(b",", at)
    start, _ = records(text)[ident]
    return text[: start + at] + value + text[start + end :]


NIST = "nist_ftc_08_asme1_ap242-2.stp"
PMI = "bug32745_pmi1.stp"
ASSEMBLY = "as1-oc-214-mat.stp"
CLOSE = b"END-ISO-10303-21;\n"
CLOSE_DATA = b"ENDSEC;\nEND-ISO-10303-21;\n"


def nist_face(text):
    return faces(text)[0]


def datum_without_datum(text):
    unit = first_record(text, "LENGTH_MEASURE_WITH_UNIT") if b"LENGTH_MEASURE_WITH_UNIT" in text else None
    aspect = first_record(text, "SHAPE_ASPECT")
    base = max(records(text)) + 1
    magnitude = f"#{unit}" if unit else "$"
    return append(
        text,
        [
            f"#{base}=DATUM_REFERENCE(1,$);",
            f"#{base + 1}=(GEOMETRIC_TOLERANCE('parallelism','',{magnitude},#{aspect})"
            f"GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#{base}))PARALLELISM_TOLERANCE());",
        ],
    )


# name, source file, edit, allowed exit codes, words the output must hold (a regular
# expression). Each case is a fault the reader once crashed on, hung on, read silently in part
# or answered with the wrong exit code; "1,000 nested assemblies" is the deepest structure read.
CASES = [
    ("view names a missing camera", PMI, lambda t: replace(t, 1294, b"#1296", b"#999999"), {4}, r"#1294"),
    ("view names a deleted camera", PMI, lambda t: delete(t, 1296), {4}, r"#1296"),
    ("view names a camera of the wrong type", PMI, lambda t: replace(t, 1294, b"#1296", b"#16"), {4}, r"#1294"),
    ("view names a deleted annotation", PMI, lambda t: delete(t, 847), {4}, r"#847|#1294"),
    ("datum reference without its datum", PMI, datum_without_datum, {4}, r"datum"),
    ("deleted clipping plane", PMI, lambda t: delete(t, 1325), {4}, r"#1325|#1326"),
    ("empty camera clipping list", PMI, lambda t: replace(t, 1326, b"(#1325)", b"()"), {2}, r"failed while parsing"),
    ("product is its own next assembly usage", ASSEMBLY, lambda t: replace(t, 751, b"#742", b"#39"), {2}, r"cycle"),
    ("two products contain each other", ASSEMBLY,
     lambda t: append(t, ["#999001=NEXT_ASSEMBLY_USAGE_OCCURRENCE('9','back','',#742,#39,$);"]), {2}, r"cycle"),
    ("a curve that is its own 3D curve", "screw.step", lambda t: replace(t, 517, b"SURFACE_CURVE('',#518,", b"SURFACE_CURVE('',#517,"), {2}, r"#517 refers to #517"),
    ("two curves that are each other's 3D curve", "screw.step",
     lambda t: replace(replace(t, 23, b"SURFACE_CURVE('',#24,", b"SURFACE_CURVE('',#517,"), 517, b"SURFACE_CURVE('',#518,", b"SURFACE_CURVE('',#23,"),
     {2}, r"#23 refers to #517 refers to #23|#517 refers to #23 refers to #517"),
    ("a point renumbered onto another", "screw.step", lambda t: replace(t, 889, b"#889", b"#879"), {2},
     r"holds no shapes; Open CASCADE could not translate #12:"),
    ("10,000 nested products", "screw.step", lambda t: product_chain(t, 10000), {2}, r"more than 1000 deep"),
    ("5,000 nested assemblies", "screw.step", lambda t: assembly_chain(t, 5000), {2}, r"more than 1000 deep"),
    ("1,001 nested assemblies", "screw.step", lambda t: assembly_chain(t, 1001), {2}, r"more than 1000 deep"),
    ("1,000 nested assemblies", "screw.step", lambda t: assembly_chain(t, 1000), {0}, r"nodes 1002,"),
    ("strip index past 32 bits", NIST, lambda t: face_strips(t, nist_face(t), b"((1,2,4294967297))"), {4}, r"#\d+"),
    ("strip index of 2^31", NIST, lambda t: face_strips(t, nist_face(t), b"((1,2,2147483648))"), {4}, r"#\d+"),
    ("point index past 32 bits", NIST, lambda t: face_param(t, nist_face(t), 5, b"(4294967297,2,3,4,5,6)"), {4}, r"#\d+"),
    ("strips of the wrong type", NIST, lambda t: face_strips(t, nist_face(t), b"'strips'"), {4}, r"#\d+"),
    ("strip of the wrong type", NIST, lambda t: face_strips(t, nist_face(t), b"((1,2,3),'x')"), {4}, r"#\d+"),
    ("normals of the wrong type", NIST, lambda t: face_param(t, nist_face(t), 3, b"(1.0,2.0)"), {4}, r"#\d+"),
    ("point indices of the wrong type", NIST, lambda t: face_param(t, nist_face(t), 5, b"(1.5,2,3)"), {4}, r"#\d+"),
    ("face with no triangles", NIST, lambda t: face_strips(t, nist_face(t), b"()"), {4}, r"#\d+"),
    ("coordinate of 1e39", NIST,
     lambda t: first_coordinate(t, coordinate_list_of(t, nist_face(t)), b"1.E39"), {4}, r"#\d+"),
    ("B-rep point at 1e39", "screw.step", lambda t: replace(t, 20, b"(-27.8196811084,", b"(1.E39,"), {4}, r"#20: a point"),
    ("curve indices all out of range", NIST, lambda t: replace(t, 25286, b"((1,2))", b"((1000000,2000000))"), {0, 4}, r"#25286"),
    ("curve coordinate of 1e39", NIST, lambda t: first_coordinate(t, 25281, b"1.E39"), {0, 4}, r"#25286"),
    ("empty tessellated geometric set of a drawn annotation", NIST,
     lambda t: face_param(t, 25911, 1, b"()"), {2}, r"failed while parsing"),
    ("assembly cut short, data section closed", ASSEMBLY, lambda t: cut(t, 0.5, CLOSE_DATA), {2, 4}, None),
    ("tessellated part cut short, data section closed", NIST, lambda t: cut(t, 0.5, CLOSE_DATA), {4}, r"does not hold it"),
]


def run(tool, path, scratch):
    try:
        done = subprocess.run([tool, "import", path], capture_output=True, timeout=TIMEOUT, cwd=scratch)
    except subprocess.TimeoutExpired:
        return None, b"timed out"
    return done.returncode, done.stdout + done.stderr


def check(tool, path, scratch, allowed, words):
    code, output = run(tool, path, scratch)
    problems = []
    if code is None:
        problems.append("did not end within %d s" % TIMEOUT)
    elif code < 0:
        problems.append("killed by signal %d" % -code)
    elif code not in allowed:
        problems.append("exit %d, expected %s" % (code, sorted(allowed)))
    if SANITIZER.search(output):
        problems.append("sanitizer report")
    if words and code is not None and not re.search(words.encode(), output):
        problems.append("no /%s/ on stderr" % words)
    leftovers = [name for name in os.listdir(scratch) if name.startswith(".velm-scene-")]
    if leftovers:
        problems.append("left " + ", ".join(leftovers))
    tail = output.decode(errors="replace").strip().splitlines()[-3:]
    return problems, code, tail


def targeted(args):
    failures = 0
    jobs = []
    for index, (name, source, edit, allowed, words) in enumerate(CASES):
        if args.only and args.only not in name:
            continue
        with open(os.path.join(args.data, source), "rb") as f:
            text = edit(f.read())
        folder = os.path.join(args.scratch, "case%02d" % index)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "hostile" + os.path.splitext(source)[1])
        with open(path, "wb") as f:
            f.write(text)
        jobs.append((name, path, folder, allowed, words))
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda job: check(args.tool, job[1], job[2], job[3], job[4]), jobs))
    for (name, path, folder, allowed, words), (problems, code, tail) in zip(jobs, results):
        if problems:
            failures += 1
            print("FAIL %s (%s): %s" % (name, path, "; ".join(problems)))
            for line in tail:
                print("     " + line)
        elif args.verbose:
            print("ok   %s: exit %s: %s" % (name, code, tail[-1] if tail else ""))
    print("%d of %d targeted cases ran clean" % (len(jobs) - failures, len(jobs)))
    return failures


def mutate(text, rng):
    kind = rng.randrange(4)
    if kind == 0:  # cut anywhere
        return text[: rng.randrange(len(text))], "cut"
    if kind == 1:  # cut at a record's end, closed again
        return cut(text, rng.random(), rng.choice([CLOSE, CLOSE_DATA])), "cut and closed"
    data = bytearray(text)
    if kind == 2:  # a digit of a reference changed
        for _ in range(rng.randint(1, 3)):
            at = text.find(b"#", rng.randrange(text.find(b"DATA;"), len(text)))
            digits = 0
            while at >= 0 and chr(data[at + 1 + digits]).isdigit():
                digits += 1
            if digits:
                data[at + 1 + rng.randrange(digits)] = ord(rng.choice("0123456789"))
        return bytes(data), "reference digit"
    for _ in range(rng.randint(1, 4)):  # any bytes changed
        data[rng.randrange(len(data))] = rng.randrange(256)
    return bytes(data), "bytes"


def randomized(args):
    rng = random.Random(args.seed)
    sources = []
    for name in args.sources.split(","):
        with open(os.path.join(args.data, name), "rb") as f:
            sources.append((name, f.read()))
    jobs = []
    for index in range(args.mutants):
        name, text = sources[index % len(sources)]
        mutant, kind = mutate(text, rng)
        folder = os.path.join(args.scratch, "mutant%03d" % index)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "mutant" + os.path.splitext(name)[1])
        with open(path, "wb") as f:
            f.write(mutant)
        jobs.append((name, kind, path, folder))
    # A mutant may read whole (exit 0), partly (4) or not at all (2); memory (3) is never the
    # answer for files of this size.
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda job: check(args.tool, job[2], job[3], {0, 2, 4}, None), jobs))
    failures = 0
    for (name, kind, path, folder), (problems, code, tail) in zip(jobs, results):
        if problems:
            failures += 1
            print("FAIL mutant of %s (%s, %s): %s" % (name, kind, path, "; ".join(problems)))
            for line in tail[-1:]:
                print("     " + line)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d of %d random mutants ran clean (seed %d)" % (len(jobs) - failures, len(jobs), args.seed))
    return failures


def whole_page(path):
    with open(path, "rb") as page:
        page.seek(0, os.SEEK_END)
        page.seek(max(0, page.tell() - 16))
        return page.read().rstrip().endswith(b"</html>")


def interrupted_writes(args):
    """An export stopped by SIGTERM or SIGINT while it writes leaves neither its staging folder
    nor its target; a staging folder of a process that no longer runs goes at the next write,
    one of a running process stays."""
    failures = 0
    source = os.path.join(args.data, "linkrods.step")
    for stop in (signal.SIGTERM, signal.SIGINT):
        folder = os.path.join(args.scratch, "stopped-%d" % stop)
        os.makedirs(folder)
        caught = False
        for _ in range(40):
            process = subprocess.Popen([args.tool, "import", source, "--export", "out.html", "--allow-loss"],
                                       cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            staging = ".velm-scene-%d.tmp" % process.pid
            while process.poll() is None and not os.path.exists(os.path.join(folder, staging)):
                time.sleep(0.0002)
            if process.poll() is None:
                process.send_signal(stop)
            code = process.wait()
            if code == -stop:
                caught = True
                # A signal that lands after the page was moved into place finds it whole.
                left = [name for name in os.listdir(folder) if not (name == "out.html" and whole_page(os.path.join(folder, name)))]
                if left:
                    failures += 1
                    print("FAIL stopped by signal %d while writing, it left %s" % (stop, ", ".join(left)))
                break
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
        if not caught:
            failures += 1
            print("FAIL no write was caught in progress to stop with signal %d" % stop)
    folder = os.path.join(args.scratch, "stale")
    os.makedirs(folder)
    ended = subprocess.Popen(["true"])
    ended.wait()
    stale = os.path.join(folder, ".velm-scene-%d.tmp" % ended.pid)
    live = os.path.join(folder, ".velm-scene-%d.tmp" % os.getpid())
    for path in (stale, live):
        os.makedirs(path)
        open(os.path.join(path, "part.glb"), "wb").close()
    done = subprocess.run([args.tool, "import", source, "--export", "out.glb"], cwd=folder, capture_output=True)
    if done.returncode != 0 or os.path.exists(stale) or not os.path.exists(live):
        failures += 1
        print("FAIL a later write: exit %d, stale folder %s, live folder %s" % (
            done.returncode, "left" if os.path.exists(stale) else "removed",
            "kept" if os.path.exists(live) else "removed"))
    shutil.rmtree(live)
    print("%s interrupted and stale writes" % ("failed" if failures else "clean"))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--data", required=True, help="the folder of the STEP test files")
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--cases", action="store_true")
    parser.add_argument("--random", action="store_true")
    parser.add_argument("--writes", action="store_true", help="interrupted and stale writes")
    parser.add_argument("--only", help="runs the targeted cases whose name holds this")
    parser.add_argument("--mutants", type=int, default=240)
    parser.add_argument("--seed", type=int, default=31)
    parser.add_argument("--sources", default="trj5_d3-tc-214.stp,screw.step,bug32745_pmi1.stp")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    args.data = os.path.abspath(args.data)
    args.tool = os.path.abspath(args.tool)
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    failures = 0
    if args.cases:
        failures += targeted(args)
    if args.random:
        failures += randomized(args)
    if args.writes:
        failures += interrupted_writes(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
