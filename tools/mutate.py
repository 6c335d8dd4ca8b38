#!/usr/bin/env python3
"""Mutation run: does the test suite notice small changes to the driver?

Picks COUNT sites in the driver folders with a fixed seed, drawn evenly from
four kinds of change: a comparison flipped (< to >=, == to != and so on),
&& and || swapped, an integer constant moved by one, a statement dropped.
Each change is applied on its own to a scratch copy of the tree (never the
work tree), built with the `mutate` preset and tested with ctest under a time
limit; the file is restored after every change, also when the run is
interrupted. A change is killed when the build succeeds and a test fails or
times out; it survives when every test passes. Changes that do not compile
are counted apart and left out of the score.

With --target board the sites are in machine/board/ and the oracle is the
conformance pack instead of the tests: the unchanged tree writes the pack
and keeps its vidi, then each change builds only the board's library
(libvidi-board.so) and is killed when `vidi conformance run` with it fails a
case (or times out, or cannot run). The functions of the board that the
plug-in interface never reaches (BOARD_OUTSIDE) are left alone: a change
there cannot alter what a board plug-in does.

Prints the score and every surviving change as `file:line: change`.

The scratch copy is kept between runs (in the temp folder, or --scratch) so
that its build stays incremental; each run first brings it in line with the
work tree, so not even a killed run leaves a changed file for the next one.
"""

import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

DRIVER_FOLDERS = ("src/driver", "src/controller", "src/geometry", "src/fill", "src/text", "src/overlay")
BOARD_FOLDERS = ("machine/board",)
# The board's functions no plug-in call reaches: the reference drawers (which
# the board's own oracle test holds the fast ones to), the test hooks, the
# screen-line accessors, the counters' text and the bus's ways in at once.
BOARD_OUTSIDE = ("DrawLineReference", "FillRectangleReference", "SetReferenceDrawing", "SetStalled", "PowerOn",
                 "ScreenPixel", "SetScreenPixel", "SetPixelAtRow", "RowPixels", "Clear", "FormatCounters", "SetCommandObserver",
                 "DecoderIdle", "PartialCommand", "FindCommand", "ResetCounters", "TakeWordAtOnce", "GiveWordAtOnce",
                 "ReadyForWord", "TakeWordsAtOnce", "TakeCommand", "TakeWordsOneByOne")
FONT_DATA = {"src/text/stroke_font.cpp", "src/text/controller_font.cpp"}
KINDS = ("comparison", "logical", "constant", "statement")
BUILD_DIR = "build-mutate"  # the mutate preset's binaryDir, inside the scratch copy
MARKER = ".mutate-scratch"  # marks a folder as a scratch copy this tool may rewrite

# ---------------------------------------------------------------------------
# A small C++ tokeniser: enough to tell operators, numbers and statements
# apart from comments, literals, preprocessor lines and template brackets.

TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<number>(?:0[xX][0-9a-fA-F']+|[0-9][0-9']*)(?:\.[0-9]*)?(?:[eE][+-]?[0-9]+)?[a-zA-Z_]*)
  | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct><=>|<<=|>>=|->\*|\.\.\.|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^!=<>]=|[-+*/%&|^!~=<>?:;,.()\[\]{}#])
    """,
    re.VERBOSE | re.DOTALL,
)

INTEGER = re.compile(r"^(0[xX][0-9a-fA-F]+|[0-9]+)([uUlL]*)$")


@dataclass
class Tok:
    kind: str
    text: str
    start: int
    end: int


def tokenise(src):
    """Tokens of a source file, without spaces, comments and preprocessor lines."""
    toks = []
    pos = 0
    line_start = True  # only spaces since the last newline
    while pos < len(src):
        if line_start and src[pos] == "#":
            # A preprocessor line, with its continuations.
            end = pos
            while True:
                nl = src.find("\n", end)
                if nl < 0:
                    end = len(src)
                    break
                if src[nl - 1] != "\\":
                    end = nl
                    break
                end = nl + 1
            pos = end
            continue
        m = TOKEN.match(src, pos)
        if not m:
            raise ValueError(f"cannot read the source at offset {pos}")
        for name in ("space", "comment", "string", "char", "number", "ident", "punct"):
            if m.group(name) is not None:
                kind = name
                break
        text = m.group(0)
        if kind == "space":
            if "\n" in text:
                line_start = True
        elif kind != "comment":
            toks.append(Tok(kind, text, m.start(), m.end()))
            line_start = False
        pos = m.end()
    return toks


TYPE_WORDS = {
    "const", "constexpr", "consteval", "constinit", "static", "auto", "unsigned", "signed", "int", "bool",
    "char", "short", "long", "void", "struct", "class", "union", "enum", "using", "typedef", "typename",
    "template", "volatile", "extern", "inline", "namespace", "friend", "thread_local", "static_assert",
}
CONTROL_WORDS = {"if", "for", "while", "switch", "else", "do", "case", "default", "try", "catch", "goto"}
BLOCK_AFTER = {")", "else", "do", "try", "const", "noexcept", "override", "mutable", "]"}


def template_brackets(toks):
    """Indexes of tokens that open or close a template argument list."""
    marked = set()
    allowed_punct = {"::", ",", "*", "&", "...", "(", ")", "<", ">", ">>"}
    for i, t in enumerate(toks):
        if t.text != "<" or i == 0 or i in marked:
            continue
        prev = toks[i - 1]
        if prev.text == "operator" or prev.kind != "ident":
            continue
        depth, parens, j, inner = 1, 0, i + 1, []
        while j < len(toks):
            u = toks[j]
            if u.kind not in ("ident", "number") and u.text not in allowed_punct:
                break
            if u.text == "(":
                parens += 1
            elif u.text == ")":
                parens -= 1
                if parens < 0:
                    break
            elif u.text == "<":
                depth += 1
                inner.append(j)
            elif u.text in (">", ">>"):
                depth -= 1 if u.text == ">" else 2
                inner.append(j)
                if depth <= 0:
                    break
            j += 1
        if j < len(toks) and toks[j].text in (">", ">>") and depth <= 0 and parens == 0:
            marked.add(i)
            marked.update(inner)
    return marked


def is_declaration(stmt):
    """Whether a statement's tokens declare something: a type, then a name."""
    if stmt[0].text in TYPE_WORDS:
        return True
    prev = None  # what the last token was: a name, '::' or a '&' / '*' after a name
    depth = 0  # inside a template argument list after a name
    for t in stmt:
        if depth > 0:
            if t.text == "<":
                depth += 1
            elif t.text in (">", ">>"):
                depth -= 1 if t.text == ">" else 2
                if depth <= 0:
                    depth, prev = 0, "name"
            continue
        if t.text == "<" and prev == "name":
            depth = 1
        elif t.kind == "ident":
            if prev in ("name", "ref"):
                return True
            prev = "name"
        elif t.text == "::":
            prev = "::"
        elif t.text in ("&", "*") and prev == "name":
            prev = "ref"
        else:
            return False
    return False


def find_statements(toks):
    """(first, last) token indexes of the simple statements inside function bodies."""
    found = []
    contexts = ["scope"]  # what each open brace holds: scope, block or init
    stmt_start = 0  # first token of the statement being read, in a block
    i = 0
    n = len(toks)

    def statement_at(s):
        # The statement from token s to its ';' at the same depth, or None when
        # it holds a block or is not a plain statement.
        depth = 0
        j = s
        while j < n:
            t = toks[j].text
            if t in ("(", "[", "{"):
                depth += 1
            elif t in (")", "]", "}"):
                depth -= 1
                if depth < 0:
                    return None
            elif t == ";" and depth == 0:
                return j
            j += 1
        return None

    while i < n:
        t = toks[i]
        top = contexts[-1]
        if t.text == "{":
            prev = toks[i - 1].text if i else ""
            lead = toks[stmt_start].text if stmt_start < i else ""
            named = toks[i - 1].kind == "ident" and prev not in BLOCK_AFTER  # namespace x {, struct S {
            if top == "init":
                kind = "init"
            elif lead in ("struct", "class", "union", "enum", "namespace") or (top == "scope" and named):
                kind = "scope"
            elif prev in BLOCK_AFTER or (top == "block" and prev in (";", "{", "}", ":")):
                kind = "block"  # a function body, a compound statement, a lambda's body
            else:
                kind = "init"  # a braced initialiser
            contexts.append(kind)
            if kind != "init":
                stmt_start = i + 1
            i += 1
            continue
        if t.text == "}":
            closed = contexts.pop() if len(contexts) > 1 else "scope"
            if closed != "init":
                stmt_start = i + 1
            i += 1
            continue
        if top != "block":
            if t.text == ";":
                stmt_start = i + 1
            i += 1
            continue
        if i == stmt_start:
            word = t.text
            if word in ("if", "for", "while", "switch", "catch"):
                # Skip the condition; the statement after it starts a new one.
                j = i + 1
                depth = 0
                while j < n:
                    if toks[j].text == "(":
                        depth += 1
                    elif toks[j].text == ")":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
                stmt_start = j + 1
                i = j + 1
                continue
            if word in ("else", "do", "try"):
                stmt_start = i + 1
                i += 1
                continue
            if word in ("case", "default"):
                j = i
                while j < n and toks[j].text != ":":
                    j += 1
                stmt_start = j + 1
                i = j + 1
                continue
            end = statement_at(i)
            # A value returned last in a function body is kept: without it the
            # function would run off its end.
            last_return = (end is not None and word == "return" and toks[i + 1].text != ";"
                           and contexts[-2] == "scope" and end + 1 < n and toks[end + 1].text == "}")
            if end is not None and end > i and word not in CONTROL_WORDS and not last_return:
                if word in ("return", "break", "continue") or not is_declaration(toks[i:end + 1]):
                    found.append((i, end))
            if end is None:
                i += 1
                continue
            # Nested braces of the statement are handled by the main loop.
            has_brace = any(toks[k].text == "{" for k in range(i, end))
            if has_brace:
                i += 1
                continue
            stmt_start = end + 1
            i = end + 1
            continue
        if t.text == ";":
            stmt_start = i + 1
        i += 1
    return found


@dataclass
class Site:
    path: str  # relative to the tree
    kind: str
    start: int  # byte range in the file that is replaced
    end: int
    new: str
    line: int
    what: str  # the change, for the report


def line_of(src, offset):
    return src.count("\n", 0, offset) + 1


FLIPS = {"<": ">=", ">=": "<", ">": "<=", "<=": ">", "==": "!=", "!=": "=="}


def sites_in(path, src, rng):
    toks = tokenise(src)
    templ = template_brackets(toks)
    # Tokens inside static_assert(...) or a template argument list are left alone:
    # a change there does not compile or does not reach the generated code.
    skip = set(templ)
    for i, t in enumerate(toks):
        if t.text == "static_assert":
            depth = 0
            for j in range(i + 1, len(toks)):
                skip.add(j)
                if toks[j].text == "(":
                    depth += 1
                elif toks[j].text == ")":
                    depth -= 1
                    if depth == 0:
                        break
    angle = 0
    for i, t in enumerate(toks):
        if i in templ:
            if t.text == "<":
                angle += 1
            else:
                angle -= 1 if t.text == ">" else 2
                angle = max(angle, 0)
        elif angle > 0:
            skip.add(i)

    out = []
    for i, t in enumerate(toks):
        if i in skip:
            continue
        prev = toks[i - 1].text if i else ""
        if t.text in FLIPS and prev != "operator":
            out.append(Site(path, "comparison", t.start, t.end, FLIPS[t.text], 0, f"'{t.text}' -> '{FLIPS[t.text]}'"))
        elif t.text in ("&&", "||") and prev != "operator":
            other = "||" if t.text == "&&" else "&&"
            out.append(Site(path, "logical", t.start, t.end, other, 0, f"'{t.text}' -> '{other}'"))
        elif t.kind == "number":
            m = INTEGER.match(t.text.replace("'", ""))
            if not m:
                continue
            digits, suffix = m.groups()
            value = int(digits, 16 if digits[:2].lower() == "0x" else 10)
            step = rng.choice((1, -1))
            if value == 0 and ("u" in suffix.lower() or prev == "-"):
                step = 1
            moved = value + step
            if moved < 0:
                text = f"({moved}{suffix})"
            elif digits[:2].lower() == "0x":
                text = f"{digits[:2]}{moved:X}{suffix}"
            else:
                text = f"{moved}{suffix}"
            out.append(Site(path, "constant", t.start, t.end, text, 0, f"{t.text} -> {text}"))
    for first, last in find_statements(toks):
        if any(k in skip for k in range(first, last + 1)):
            continue
        a, b = toks[first].start, toks[last].end
        body = " ".join(src[a:b].split())
        out.append(Site(path, "statement", a, b, ";" + "\n" * src.count("\n", a, b), 0, f"statement dropped: {body}"))
    for s in out:
        s.line = line_of(src, s.start)
        if s.kind != "statement":
            a = src.rfind("\n", 0, s.start) + 1
            b = src.find("\n", s.end)
            changed = (src[a:s.start] + s.new + src[s.end:b if b >= 0 else len(src)]).strip()
            s.what += f" in: {changed}"
    return out


def source_files(tree, folders):
    files = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(tree, folder))):
            rel = f"{folder}/{name}"
            if name.endswith((".cpp", ".h")) and rel not in FONT_DATA:
                files.append(rel)
    return files


def closing(toks, j, open_text, close_text):
    """The index of the token that closes the bracket toks[j] opens."""
    depth = 0
    for k in range(j, len(toks)):
        if toks[k].text == open_text:
            depth += 1
        elif toks[k].text == close_text:
            depth -= 1
            if depth == 0:
                return k
    return len(toks) - 1


def outside_spans(src, names):
    """Byte ranges of the bodies of the functions `names` defines in src."""
    spans = []
    toks = tokenise(src)
    for i, t in enumerate(toks):
        if t.kind != "ident" or t.text not in names or i + 1 >= len(toks) or toks[i + 1].text != "(":
            continue
        # The body is the brace block after the parameter list (and any
        # qualifiers or initialiser list); a call or a declaration has none.
        j = closing(toks, i + 1, "(", ")") + 1
        while j < len(toks) and toks[j].text not in ("{", ";", ",", ")"):
            j += 1
        if j < len(toks) and toks[j].text == "{":
            spans.append((t.start, toks[closing(toks, j, "{", "}")].end))
    return spans


def pick_sites(tree, count, seed, folders=DRIVER_FOLDERS, outside=()):
    """COUNT sites drawn evenly from the four kinds, in file order."""
    rng = random.Random(seed)
    by_kind = {k: [] for k in KINDS}
    for rel in source_files(tree, folders):
        with open(os.path.join(tree, rel), encoding="utf-8", newline="") as f:
            src = f.read()
        skip = outside_spans(src, outside)
        for s in sites_in(rel, src, random.Random(f"{seed}:{rel}")):
            if not any(a <= s.start < b for a, b in skip):
                by_kind[s.kind].append(s)
    picked = []
    want = {k: 0 for k in KINDS}
    left = count
    # Share COUNT out evenly; a kind with fewer sites passes its rest on.
    while left > 0:
        open_kinds = [k for k in KINDS if want[k] < len(by_kind[k])]
        if not open_kinds:
            break
        for k in open_kinds:
            if left == 0:
                break
            want[k] += 1
            left -= 1
    for k in KINDS:
        picked += rng.sample(by_kind[k], want[k])
    picked.sort(key=lambda s: (s.path, s.start))
    return picked, {k: len(v) for k, v in by_kind.items()}


# ---------------------------------------------------------------------------
# The scratch copy, its build and its tests.


STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Interrupted(Exception):
    pass


def on_signal(signum, frame):
    raise Interrupted(signal.Signals(signum).name)


def tracked_files(repo):
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         cwd=repo, check=True, capture_output=True).stdout
    return sorted({p for p in out.decode().split("\0") if p and os.path.isfile(os.path.join(repo, p))})


def sync_tree(repo, tree):
    """Makes the scratch copy hold the work tree's files. Only files whose bytes
    differ are written, so the scratch build stays incremental."""
    files = tracked_files(repo)
    wanted = set(files) | {MARKER}
    if os.path.isdir(tree) and os.listdir(tree) and not os.path.isfile(os.path.join(tree, MARKER)):
        sys.exit(f"mutate: {tree} is not empty and not a scratch copy; give another --scratch")
    os.makedirs(tree, exist_ok=True)
    open(os.path.join(tree, MARKER), "w").close()
    for rel in files:
        src = os.path.join(repo, rel)
        dst = os.path.join(tree, rel)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.isfile(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(dst, "wb") as f:
            f.write(data)
        shutil.copymode(src, dst)
    for root, dirs, names in os.walk(tree):
        rel_root = os.path.relpath(root, tree)
        if rel_root == ".":
            dirs[:] = [d for d in dirs if d != BUILD_DIR]
        for name in names:
            rel = os.path.normpath(os.path.join(rel_root, name))
            if rel not in wanted:
                os.remove(os.path.join(root, name))


def run(cmd, cwd, limit):
    """Runs cmd in its own process group; returns (exit code or None on timeout, output)."""
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=limit)
        return proc.returncode, out.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        return None, out.decode(errors="replace")
    except BaseException:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise


class Bench:
    def __init__(self, tree, jobs, cmake_args, test_timeout):
        self.tree = tree
        self.build = os.path.join(tree, BUILD_DIR)
        self.jobs = jobs
        self.cmake_args = cmake_args
        self.test_timeout = test_timeout
        self.run_limit = None

    def configure(self):
        code, out = run(["cmake", "--preset", "mutate"] + self.cmake_args, self.tree, 600)
        if code != 0:
            sys.exit("mutate: configuring the scratch build failed:\n" + out)

    def compile(self):
        return run(["cmake", "--build", self.build, "-j", str(self.jobs)], self.tree, 900)

    def prepare(self):
        """What the oracle needs of the unchanged tree, once it is built."""

    def test(self):
        cmd = ["ctest", "--test-dir", self.build, "-j", str(self.jobs), "--timeout", str(self.test_timeout),
               "--stop-on-failure", "--no-tests=error"]
        return run(cmd, self.tree, self.run_limit)


class BoardBench(Bench):
    """The board's library alone is rebuilt; the unchanged tree's vidi runs the
    conformance pack it wrote against it."""

    ORACLE = ".mutate-oracle"  # in the scratch copy: the unchanged vidi and its pack

    def compile(self):
        return run(["cmake", "--build", self.build, "-j", str(self.jobs), "--target", "vidi_board"], self.tree, 900)

    def prepare(self):
        code, out = run(["cmake", "--build", self.build, "-j", str(self.jobs), "--target", "vidi"], self.tree, 900)
        if code != 0:
            sys.exit("mutate: the unchanged tree does not build vidi:\n" + out)
        oracle = os.path.join(self.tree, self.ORACLE)
        shutil.rmtree(oracle, ignore_errors=True)
        os.makedirs(oracle)
        self.vidi = os.path.join(oracle, "vidi")
        shutil.copy2(os.path.join(self.build, "vidi"), self.vidi)
        self.pack = os.path.join(oracle, "pack")
        code, out = run([self.vidi, "conformance", "write", self.pack], self.tree, 600)
        if code != 0:
            sys.exit("mutate: the unchanged tree cannot write the conformance pack:\n" + out)

    def test(self):
        cmd = [self.vidi, "conformance", "run", self.pack, "--board", os.path.join(self.build, "libvidi-board.so")]
        return run(cmd, self.tree, self.run_limit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, default=60, help="number of changes (default 60)")
    parser.add_argument("--seed", default="1", help="seed that picks the sites (default 1)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="build and test jobs")
    parser.add_argument("--test-timeout", type=int, default=30, help="seconds for one test (default 30)")
    parser.add_argument("--scratch", help="folder for the scratch copy (default: one per work tree in the temp folder)")
    parser.add_argument("--cmake-arg", action="append", default=[], help="extra configure argument, e.g. -DOPTION=OFF")
    parser.add_argument("--list", action="store_true", help="only list the picked changes")
    parser.add_argument("--target", choices=("driver", "board"), default="driver",
                        help="what to change: the driver, tested by the tests (default), or the board, "
                             "tested by the conformance pack")
    args = parser.parse_args()

    repo = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True,
                          text=True).stdout.strip()
    scratch = args.scratch or os.path.join(
        tempfile.gettempdir(), "vidi-mutate-" + hashlib.sha1(repo.encode()).hexdigest()[:10])
    tree = os.path.abspath(scratch)
    if os.path.commonpath([tree, repo]) in (tree, repo):
        sys.exit("mutate: the scratch copy must lie outside the work tree")

    for sig in STOP_SIGNALS:
        signal.signal(sig, on_signal)

    board = args.target == "board"
    sites, pools = (pick_sites(repo, args.count, args.seed, BOARD_FOLDERS, BOARD_OUTSIDE) if board
                    else pick_sites(repo, args.count, args.seed))
    print(f"mutate: seed {args.seed}, {len(sites)} changes from "
          + ", ".join(f"{pools[k]} {k}" for k in KINDS) + " sites")
    if args.list:
        for s in sites:
            print(f"{s.path}:{s.line}: {s.what}")
        return 0

    print(f"mutate: scratch copy in {tree}")
    sync_tree(repo, tree)
    bench = (BoardBench if board else Bench)(tree, args.jobs, args.cmake_arg, args.test_timeout)
    bench.configure()
    code, out = bench.compile()
    if code != 0:
        sys.exit("mutate: the unchanged tree does not build:\n" + out)
    bench.prepare()
    started = time.monotonic()
    code, out = bench.test()
    baseline = time.monotonic() - started
    if code != 0:
        sys.exit(("mutate: the pack fails our unchanged board:\n" if board else
                  "mutate: the tests fail on the unchanged tree:\n") + out)
    bench.run_limit = max(60.0, 10 * baseline)
    print(f"mutate: unchanged tree builds and passes ({baseline:.1f} s); "
          f"time limit per run {bench.run_limit:.0f} s")

    killed, survived, broken, timeouts = [], [], [], 0
    t0 = time.monotonic()
    try:
        for n, s in enumerate(sites, 1):
            path = os.path.join(tree, s.path)
            with open(path, encoding="utf-8", newline="") as f:
                original = f.read()
            try:
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(original[:s.start] + s.new + original[s.end:])
                code, _ = bench.compile()
                if code != 0:
                    verdict = "does not compile"
                    broken.append(s)
                else:
                    code, _ = bench.test()
                    if code == 0:
                        verdict = "SURVIVED"
                        survived.append(s)
                    else:
                        verdict = "killed" if code is not None else "killed (time)"
                        timeouts += code is None
                        killed.append(s)
            finally:
                # No signal may cut the restore short.
                signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(original)
                signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)
            print(f"[{n}/{len(sites)}] {verdict:<16} {s.path}:{s.line}: {s.what}", flush=True)
    except Interrupted as e:
        print(f"mutate: interrupted ({e}); the changed file was restored")
        return 130

    compiling = len(killed) + len(survived)
    score = 100.0 * len(killed) / compiling if compiling else 0.0
    print()
    print(f"mutate: {len(killed)} of {compiling} compiling changes killed ({score:.1f} %)"
          + (f", {timeouts} of them by the time limit" if timeouts else "")
          + f"; {len(broken)} did not compile; {time.monotonic() - t0:.0f} s")
    if survived:
        print("surviving changes:")
        for s in survived:
            print(f"{s.path}:{s.line}: {s.what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
