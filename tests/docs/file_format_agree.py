"""The result file's layout reads the same wherever it is told: README.md,
hopscotch(1), dsview(1) and `dsview --help`.

Each copy must state the facts it tells (below), in the words given, after
roff escapes, thousands separators and the multiplication sign are made
plain; a copy that changes a figure fails.

usage: file_format_agree.py DSVIEW ROOT
"""

import re
import subprocess
import sys

RECORDS = "201 records"
RECORD_BYTES = "201 records of 3528 bytes"
FILE_BYTES = "709128 bytes"
GRID = "21 x 21"
LEVEL = "400 + 2n"
ORDER = "little-endian"
BYTE_OF_NODE = "(21 i + j) x 8"

FACTS = {
    "README.md": [RECORD_BYTES, FILE_BYTES, GRID, LEVEL, ORDER, BYTE_OF_NODE],
    "man/hopscotch.1": [RECORD_BYTES, FILE_BYTES, GRID, LEVEL, ORDER, BYTE_OF_NODE],
    "man/dsview.1": [RECORDS, GRID, LEVEL, ORDER],
    "dsview --help": [RECORDS, GRID, LEVEL],
}


def plain(text):
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\(mu", "x").replace("\\-", "-").replace("\\&", "")
    text = text.replace("×", "x").replace("\n", " ")
    text = re.sub(r"(?<=\d),(?=\d{3})", "", text)
    return re.sub(r"\s+", " ", text)


def main(arguments):
    if len(arguments) != 2:
        sys.stderr.write(__doc__)
        return 2
    dsview, root = arguments
    problems = []
    for copy, facts in FACTS.items():
        if copy == "dsview --help":
            text = subprocess.run([dsview, "--help"], stdout=subprocess.PIPE, check=True, text=True).stdout
        else:
            with open("%s/%s" % (root, copy), encoding="utf-8") as source:
                text = source.read()
        text = plain(text)
        problems += ["%s does not say '%s'" % (copy, fact) for fact in facts if fact not in text]
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("the layout of ds.dat reads the same in %s" % ", ".join(FACTS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
