"""Every relative link and picture of README.md and docs/*.md resolves.

A link's file must exist inside the source tree; a link with a #fragment
into a Markdown page must name one of that page's headings, as the page's
anchors are made from them (lower case, punctuation dropped, spaces turned
into hyphens, -1, -2, ... after a repeated heading). Links with a scheme
(https:, mailto:) are not followed; code blocks and code spans hold no links.

usage: link_check.py ROOT               check ROOT/README.md and ROOT/docs/*.md
       link_check.py ROOT --expect FILE pass only if the problems found are
                                        exactly the lines of FILE (the
                                        checker's own test, on a tree of
                                        broken links)
Each problem is printed as PAGE:LINE: TARGET: WHAT; exit 1 if there is one.
"""

import glob
import os
import re
import sys

INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^ {0,3}(```+|~~~+)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """(line number, line, line with its code spans blanked) of the lines
    outside code blocks."""
    fence = None
    previous_blank = True
    in_indented_code = False
    for number, line in enumerate(text.split("\n"), 1):
        if fence:
            if line.lstrip().startswith(fence):
                fence = None
            previous_blank = False
            continue
        opening = FENCE.match(line)
        if opening:
            fence = opening.group(1)
            continue
        blank = not line.strip()
        indented = line.startswith("    ") or line.startswith("\t")
        if indented and not blank and (previous_blank or in_indented_code):
            in_indented_code = True
            continue
        if not blank:
            in_indented_code = False
        previous_blank = blank
        yield number, line, CODE_SPAN.sub(lambda span: " " * len(span.group(0)), line)


def anchors(path):
    """The anchors of a Markdown page's headings."""
    seen = {}
    result = set()
    with open(path, encoding="utf-8") as page:
        for _, line, _ in prose_lines(page.read()):
            heading = HEADING.match(line)
            if not heading:
                continue
            title = heading.group(2)
            title = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", title)
            slug = re.sub(r"[^\w\- ]", "", title.lower().replace("`", "")).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else "%s-%d" % (slug, count))
    return result


def problems_of(root, page):
    """The problems of one page's links, as 'PAGE:LINE: TARGET: WHAT', and
    the number of relative links it has."""
    root = os.path.realpath(root)
    found = []
    relative = 0
    name = os.path.relpath(page, root)
    with open(page, encoding="utf-8") as source:
        text = source.read()
    for number, _, line in prose_lines(text):
        targets = [m.group(1) for m in INLINE_LINK.finditer(line)]
        definition = REFERENCE_DEFINITION.match(line)
        if definition:
            targets.append(definition.group(1))
        for target in targets:
            def problem(what):
                found.append("%s:%d: %s: %s" % (name, number, target, what))
            if SCHEME.match(target) or target.startswith("//"):
                continue
            relative += 1
            if not target:
                problem("empty link")
                continue
            path, _, fragment = target.partition("#")
            if path.startswith("/"):
                problem("an absolute path, not a relative link")
                continue
            resolved = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path else os.path.realpath(page)
            if resolved != root and not resolved.startswith(root + os.sep):
                problem("outside the source tree")
                continue
            if not os.path.exists(resolved):
                problem("no such file")
                continue
            if not fragment:
                continue
            if not resolved.endswith(".md") or not os.path.isfile(resolved):
                problem("a fragment into a file that is not a Markdown page")
            elif fragment not in anchors(resolved):
                problem("no heading with the anchor #%s" % fragment)
    return found, relative


def main(arguments):
    if len(arguments) not in (1, 3) or (len(arguments) == 3 and arguments[1] != "--expect"):
        sys.stderr.write(__doc__)
        return 2
    root = arguments[0]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    problems = []
    links = 0
    for page in pages:
        if not os.path.isfile(page):
            problems.append("%s: missing" % os.path.relpath(page, root))
            continue
        found, relative = problems_of(root, page)
        problems += found
        links += relative
    for line in problems:
        print(line)
    if len(arguments) == 3:
        with open(arguments[2], encoding="utf-8") as expected_file:
            expected = [line for line in expected_file.read().split("\n") if line]
        if problems == expected:
            print("the %d broken links of the tree were found, and nothing else" % len(expected))
            return 0
        print("expected:\n" + "\n".join(expected))
        return 1
    if problems:
        print("%d broken links" % len(problems))
        return 1
    print("%d pages, %d relative links: every one resolves" % (len(pages), links))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
