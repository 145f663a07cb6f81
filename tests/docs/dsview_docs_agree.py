"""dsview's three descriptions of itself agree: its --help, dsview(1) and
docs/dsview.md.

  - The commands: those `dsview --help` lists are the items of the manual
    page's COMMANDS and the sections (## COMMAND) of docs/dsview.md.
  - Each command's options: every option of its usage line in
    `dsview COMMAND --help` (and every value of --format and --show) is in
    its manual item and in its section of docs/dsview.md or its line in the
    page's summary; and every long option those name is one dsview has.
  - The exit statuses: the numbers after "Exit status" in `dsview --help`,
    the items of the manual page's EXIT STATUS and the numbers of the page's
    "Exit status:" paragraph are the same.

usage: dsview_docs_agree.py DSVIEW ROOT
       dsview_docs_agree.py DSVIEW ROOT --self-test
The self-test takes an option, a format and an exit status out of the
copies, one at a time, and passes only if each is found.
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-[a-z])(?![\w-])")


def roff_text(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\(mu", "x").replace("\\&", "")
    return re.sub(r"^\.[A-Z]+ ?", "", text, flags=re.M).replace('"', "")


def long_name(option):
    return "--output" if option == "-o" else "--help" if option == "-h" else option


def help_of(dsview, *arguments):
    return subprocess.run([dsview, *arguments], stdout=subprocess.PIPE, check=True, text=True).stdout


def exit_statuses(text):
    """The numbers of a text that names the exit statuses: '0 success, 1 ...'."""
    return sorted(set(re.findall(r"(?:^|[:,(] ?)([0-9]) (?=[a-z(])", text.strip())))


class Copies:
    def __init__(self, dsview, root):
        self.help = help_of(dsview, "--help")
        block = self.help.split("commands:\n", 1)[1].split("\n\n", 1)[0]
        self.commands = [line.split()[0] for line in block.split("\n") if line.strip()]
        self.command_help = {c: help_of(dsview, c, "--help") for c in self.commands}
        with open(root + "/man/dsview.1", encoding="utf-8") as page:
            self.man = page.read()
        with open(root + "/docs/dsview.md", encoding="utf-8") as page:
            self.md = page.read()


def man_items(man):
    """COMMANDS' items of the manual page: command -> text of its item."""
    section = man.split("\n.SH COMMANDS\n", 1)[1].split("\n.SH ", 1)[0]
    items = {}
    for item in re.split(r"^\.TP\n", section, flags=re.M)[1:]:
        text = roff_text(item)
        items[text.split()[0]] = text
    return items


def md_sections(md):
    """docs/dsview.md's sections: heading -> text, and the summary's line of
    each command."""
    sections = {}
    for part in re.split(r"^## ", md, flags=re.M)[1:]:
        heading, _, body = part.partition("\n")
        # Code lines of other programs (gifsicle) name their own options.
        body = "\n".join(l for l in body.split("\n") if not l.startswith("    ") or "dsview" in l)
        sections[heading.strip()] = body
    summary = {}
    for line in md.split("\n"):
        found = re.match(r"^    \./build/dsview (\w+) (.*)$", line)
        if found:
            summary[found.group(1)] = summary.get(found.group(1), "") + found.group(2) + "\n"
    return sections, summary


def problems_of(copies):
    problems = []
    items = man_items(copies.man)
    sections, summary = md_sections(copies.md)
    known = set()
    for command in copies.commands:
        known |= {long_name(o) for o in OPTION.findall(copies.command_help[command])}

    if sorted(items) != sorted(copies.commands):
        problems.append("commands: --help lists %s, dsview(1) %s" % (copies.commands, sorted(items)))
    for command in copies.commands:
        usage = copies.command_help[command].split("\n\n", 1)[0]
        options = {long_name(o) for o in OPTION.findall(usage)}
        values = set()
        for option in ("--format", "--show"):
            found = re.search(option + r" ([\w|]+)", usage)
            if found:
                values |= {option + " " + v for v in found.group(1).split("|")}
        item = items.get(command, "")
        section = sections.get(command)
        if section is None:
            problems.append("%s: no section '## %s' in docs/dsview.md" % (command, command))
            section = ""
        md_text = section + summary.get(command, "")
        for where, text in (("dsview(1)", item), ("docs/dsview.md", md_text)):
            named = {long_name(o) for o in OPTION.findall(text)}
            for option in sorted(options - named):
                problems.append("%s: %s is not in %s" % (command, option, where))
            for value in sorted(values):
                option, word = value.split(" ")
                if not re.search(r"(?<![\w-])%s(?![\w-])" % word, text):
                    problems.append("%s: %s is not in %s" % (command, value, where))
            for option in sorted(o for o in named if o.startswith("--") and o not in known):
                problems.append("%s: %s names %s, which dsview does not have" % (command, where, option))

    statuses = {
        "dsview --help": exit_statuses(copies.help.split("Exit status:", 1)[1]),
        "dsview(1)": sorted(set(re.findall(r"^\.TP\n\.B ([0-9]+)\n",
                                           copies.man.split("\n.SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0],
                                           flags=re.M))),
        "docs/dsview.md": exit_statuses(copies.md.split("\nExit status:", 1)[1].split("\n\n", 1)[0]),
    }
    if len({tuple(s) for s in statuses.values()}) != 1 or not statuses["dsview --help"]:
        problems.append("exit statuses differ: " + "; ".join("%s %s" % item for item in statuses.items()))
    return problems


def self_test(copies):
    """Each change must be found."""
    changes = [
        ("man", r"\-\-fps", r"\-\-rate", "animate: --fps is not in dsview(1)"),
        ("md", "--against", "--versus", "report: --against is not in docs/dsview.md"),
        ("md", "vtk", "vtu", "export: --format vtk is not in docs/dsview.md"),
        ("man", ".TP\n.B 2\n", ".TP\n.B 3\n", "exit statuses differ"),
        ("md", "## history", "## chart", "history: no section '## history' in docs/dsview.md"),
    ]
    failed = 0
    for where, old, new, expected in changes:
        original = getattr(copies, where)
        if old not in original:
            print("self-test: %r is not in the %s copy" % (old, where))
            failed += 1
            continue
        setattr(copies, where, original.replace(old, new))
        found = problems_of(copies)
        setattr(copies, where, original)
        if not any(p.startswith(expected) for p in found):
            print("self-test: %r -> %r not found (found: %s)" % (old, new, found))
            failed += 1
    if problems_of(copies):
        print("self-test: the unchanged copies do not agree")
        failed += 1
    print("self-test: %d of %d changes found" % (len(changes) - failed, len(changes)))
    return 1 if failed else 0


def main(arguments):
    if len(arguments) not in (2, 3) or (len(arguments) == 3 and arguments[2] != "--self-test"):
        sys.stderr.write(__doc__)
        return 2
    copies = Copies(arguments[0], arguments[1])
    if len(arguments) == 3:
        return self_test(copies)
    problems = problems_of(copies)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("%d commands: their options and the exit statuses agree in --help, dsview(1) and docs/dsview.md"
          % len(copies.commands))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
