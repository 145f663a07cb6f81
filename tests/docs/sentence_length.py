"""No sentence of README.md and docs/*.md is longer than 40 words.

The prose is read as paragraphs: code blocks, tables and headings are left
out, a list item is a paragraph of its own, and code spans and links count
as the words they show. A sentence ends at ". ", "? " or "! " before a
capital letter, a backquote or a parenthesis, or at its paragraph's end.

usage: sentence_length.py [--limit N] ROOT   (default limit 40)
Each sentence over the limit is printed as PAGE:LINE: WORDS words: its
start; exit 1 if there is one.
"""

import glob
import os
import re
import sys

FENCE = re.compile(r"^ {0,3}(```+|~~~+)")
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+\.)\s+")
LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\([^)]*\)")
SENTENCE_END = re.compile(r"(?<=[.?!])\s+(?=[A-Z0-9`(\"])")


def paragraphs(text):
    """(first line number, text) of each paragraph of prose."""
    current, start = [], 0
    fence = None
    previous_blank = True
    in_code = False
    for number, line in enumerate(text.split("\n"), 1):
        if fence:
            if line.lstrip().startswith(fence):
                fence = None
            continue
        opening = FENCE.match(line)
        blank = not line.strip()
        code = line.startswith("    ") and not blank and (previous_blank or in_code) and not current
        if opening or code or blank or line.lstrip().startswith(("#", "|", "![")) or LIST_ITEM.match(line):
            if current:
                yield start, " ".join(current)
            current = []
        if opening:
            fence = opening.group(1)
        in_code = code or (in_code and blank)
        previous_blank = blank
        if opening or code or blank or line.lstrip().startswith(("#", "|")):
            continue
        if not current:
            start = number
        current.append(LIST_ITEM.sub("", line).strip())
    if current:
        yield start, " ".join(current)


def long_sentences(path, name, limit):
    with open(path, encoding="utf-8") as page:
        text = page.read()
    found = []
    for start, paragraph in paragraphs(text):
        for sentence in SENTENCE_END.split(LINK.sub(r"\1", paragraph)):
            words = len(sentence.split())
            if words > limit:
                found.append("%s:%d: %d words: %s ..." % (name, start, words, " ".join(sentence.split()[:8])))
    return found


def main(arguments):
    limit = 40
    if arguments[:1] == ["--limit"]:
        limit = int(arguments[1])
        arguments = arguments[2:]
    if len(arguments) != 1:
        sys.stderr.write(__doc__)
        return 2
    root = arguments[0]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    found = []
    for page in pages:
        found += long_sentences(page, os.path.relpath(page, root), limit)
    for line in found:
        print(line)
    if found:
        print("%d sentences over %d words" % (len(found), limit))
        return 1
    print("%d pages: no sentence over %d words" % (len(pages), limit))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
