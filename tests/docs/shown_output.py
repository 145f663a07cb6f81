"""Every shown output of README.md and docs/*.md is what the command prints.

An example is an indented code block holding lines that begin with "$ ":
each such line is a command (continued on the next line after a trailing
backslash), and the lines below it, up to the next command or the end of the
block, are what it shows. The examples of one page run in page order in one
scratch directory, each in its own `bash -c`, with the programs first on
PATH. What a command shows is its standard output and standard error
together, in the order written, as one pipe gives them to a terminal
(2>&1), unless the command itself redirects them.

The scratch directory holds, before the page's first command:
  ds.dat         a complete run of the program
  short/ds.dat   a run stopped by a file-size limit, (ulimit -f 100; hopscotch)
Every other file an example uses is made by an earlier example of its page.

Shown lines are compared line by line, exactly, except:
  - a line "..." stands for any number of lines (rows of a table left out);
  - a named placeholder stands for what truly varies from run to run:
        <address>  a place in a failure line, 8 or 16 hexadecimal digits
        <date>     a date and time in UTC, YYYY-MM-DD HH:MM UTC
        <tmp>      an absolute path of a temporary directory
    Any other text in angle brackets is literal.

usage: shown_output.py --bin DIR ROOT
           run the examples of ROOT/README.md and ROOT/docs/*.md with the
           programs hopscotch and dsview of DIR
       shown_output.py --bin DIR --pages PAGE... --expect FILE
           run the examples of the given pages; pass only if the problems
           found are exactly FILE's lines (the check's own test)
Each problem is printed as PAGE:LINE: WHAT, followed by the expected and the
actual output; exit 1 if there is one. Some examples need numpy: without
Debian's python3-numpy nothing runs and the check exits 77 (skipped).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

PLACEHOLDERS = {
    "address": r"(?:[0-9A-F]{8}|[0-9A-F]{16})",
    "date": r"\d{4}-\d\d-\d\d \d\d:\d\d UTC",
    "tmp": r"/[^\s]*",
}
PLACEHOLDER = re.compile(r"<(%s)>" % "|".join(PLACEHOLDERS))
FENCE = re.compile(r"^ {0,3}(```+|~~~+)")
SKIP_CODE = 77


class Example:
    def __init__(self, page, line, command, shown):
        self.page = page
        self.line = line
        self.command = command
        self.shown = shown


def examples_of(path, name):
    """The examples of one page, in page order."""
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    found = []
    previous_blank = True
    in_block = False
    fence = None
    current = None
    number = 0
    while number < len(lines):
        line = lines[number]
        number += 1
        if fence:
            if line.lstrip().startswith(fence):
                fence = None
            continue
        opening = FENCE.match(line)
        if opening and not in_block:
            fence = opening.group(1)
            continue
        blank = not line.strip()
        indented = line.startswith("    ")
        if indented and not blank and (previous_blank or in_block):
            in_block = True
            text = line[4:]
            if text.startswith("$ "):
                command = text[2:]
                start = number
                while command.endswith("\\") and number < len(lines):
                    command = command + "\n" + lines[number][4:]
                    number += 1
                current = Example(name, start, command, [])
                found.append(current)
            elif current is not None:
                current.shown.append(text)
            previous_blank = False
            continue
        if not blank:
            in_block = False
            current = None
        elif in_block:
            # A blank line inside a block belongs to the output shown only
            # when the block goes on after it.
            rest = next((l for l in lines[number:] if l.strip()), "")
            if rest.startswith("    ") and current is not None:
                current.shown.append("")
            else:
                in_block = False
                current = None
        previous_blank = blank
    return found


def pattern_of(shown_line):
    parts = []
    position = 0
    for match in PLACEHOLDER.finditer(shown_line):
        parts.append(re.escape(shown_line[position:match.start()]))
        parts.append(PLACEHOLDERS[match.group(1)])
        position = match.end()
    parts.append(re.escape(shown_line[position:]))
    return re.compile("".join(parts) + r"\Z")


def matches(shown, actual):
    """Whether the actual lines are the shown ones, "..." standing for any
    number of lines."""
    if not shown:
        return not actual
    if shown[0] == "...":
        return any(matches(shown[1:], actual[skip:]) for skip in range(len(actual) + 1))
    return bool(actual) and bool(pattern_of(shown[0]).match(actual[0])) and matches(shown[1:], actual[1:])


def make_fixtures(directory, hopscotch):
    subprocess.run([hopscotch], cwd=directory, check=True)
    os.mkdir(os.path.join(directory, "short"))
    limited = subprocess.run(["bash", "-c", 'ulimit -f 100; exec "$0" > /dev/null', hopscotch],
                             cwd=os.path.join(directory, "short"))
    if limited.returncode != 101:
        raise SystemExit("the run under ulimit -f 100 ended with %d, not 101" % limited.returncode)


# A Python session shown after "$ python3" (lines of ">>> " and what they
# print) runs as doctest runs it: the lines typed, and what each prints
# compared with what the page shows; a difference is printed, so the
# example fails.
SESSION = r"""
import doctest, sys
session = sys.stdin.read()
test = doctest.DocTestParser().get_doctest(session, {}, "session", "session", 0)
runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
runner.run(test)
if runner.failures or not test.examples:
    sys.exit(1)
"""


def is_session(example):
    return example.command.strip() == "python3" and example.shown and example.shown[0].startswith(">>> ")


def run_session(example, work, environment):
    result = subprocess.run(["bash", "-c", 'exec python3 -c "$0"', SESSION], cwd=work,
                            env=dict(environment, MPLBACKEND="Agg"),
                            input="\n".join(example.shown).encode("utf-8") + b"\n", stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    if result.returncode == 0:
        return None
    return ("%s:%d: $ python3: the session prints another output than shown" % (example.page, example.line),
            example.shown, result.stdout.decode("utf-8", "replace").split("\n"))


def run_page(examples, fixtures, environment):
    problems = []
    with tempfile.TemporaryDirectory(prefix="shown-output-") as scratch:
        work = os.path.join(scratch, "work")
        shutil.copytree(fixtures, work)
        for example in examples:
            if is_session(example):
                problem = run_session(example, work, environment)
                if problem:
                    problems.append(problem)
                continue
            result = subprocess.run(["bash", "-c", example.command], cwd=work, env=environment,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=300)
            actual = result.stdout.decode("utf-8", "replace").split("\n")
            if actual and actual[-1] == "":
                actual.pop()
            shown = list(example.shown)
            while shown and shown[-1] == "":
                shown.pop()
            if not matches(shown, actual):
                problems.append(("%s:%d: $ %s: output differs" % (example.page, example.line, example.command),
                                 shown, actual))
    return problems


def main(arguments):
    usage = "usage: shown_output.py --bin DIR ROOT | --bin DIR --pages PAGE... --expect FILE\n"
    if len(arguments) < 3 or arguments[0] != "--bin":
        sys.stderr.write(usage)
        return 2
    bin_dir = os.path.realpath(arguments[1])
    expect = None
    if arguments[2] == "--pages":
        if len(arguments) < 6 or arguments[-2] != "--expect":
            sys.stderr.write(usage)
            return 2
        pages = [(os.path.basename(page), page) for page in arguments[3:-2]]
        expect = arguments[-1]
    elif len(arguments) == 3:
        root = arguments[2]
        paths = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
        pages = [(os.path.relpath(path, root), path) for path in paths]
    else:
        sys.stderr.write(usage)
        return 2

    with tempfile.TemporaryDirectory(prefix="shown-output-") as base:
        programs = os.path.join(base, "bin")
        os.mkdir(programs)
        for program in ("hopscotch", "dsview"):
            os.symlink(os.path.join(bin_dir, program), os.path.join(programs, program))
        env = {"PATH": programs + ":/usr/bin:/bin", "LC_ALL": "C.UTF-8", "HOME": base, "TZ": "UTC"}
        if subprocess.run(["/usr/bin/python3", "-c", "import numpy"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("skipped: the examples use numpy, not in Debian's python3 here (package python3-numpy)")
            return SKIP_CODE
        fixtures = os.path.join(base, "fixtures")
        os.mkdir(fixtures)
        make_fixtures(fixtures, os.path.join(programs, "hopscotch"))

        problems = []
        count = 0
        for name, path in pages:
            examples = examples_of(path, name)
            count += len(examples)
            problems += run_page(examples, fixtures, env)

    for what, shown, actual in problems:
        print(what)
        print("  shown:\n" + "".join("    %s\n" % line for line in shown), end="")
        print("  printed:\n" + "".join("    %s\n" % line for line in actual), end="")
    if expect is not None:
        with open(expect, encoding="utf-8") as expected_file:
            expected = [line for line in expected_file.read().split("\n") if line]
        found = [what for what, _, _ in problems]
        if found == expected:
            print("the %d wrong outputs of the pages were found, and nothing else" % len(expected))
            return 0
        print("expected:\n" + "\n".join(expected))
        return 1
    if problems:
        print("%d of %d examples show another output than they print" % (len(problems), count))
        return 1
    print("%d examples in %d pages: every shown output is printed" % (count, len(pages)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
