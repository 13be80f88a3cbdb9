#!/usr/bin/env python3
"""Writes the manual page and the bash completion of quillfold from its own --help texts.

Runs `quillfold --help`, reads the subcommands its "Commands:" list names, runs
`quillfold <command> --help` for each, and turns the texts into a man(7) page
(quillfold.1.gz) and a bash completion script, so that neither can drift from the tool.

The help texts are read as the tool writes them:
  usage: ...            the synopsis, with continuation lines indented below it
  Heading:              an unindented line ending in a colon starts a list
    --name ARG  text    an item: two spaces, its tag, two or more spaces, its text
                text    deeper-indented lines continue the item
  other lines           paragraphs, separated by blank lines
"""

import argparse
import datetime
import gzip
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
ITEM = re.compile(r"^  (\S.*?)(?:\s{2,}(\S.*))?$")


def help_text(tool, *args):
    result = subprocess.run([tool, *args, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def split_item(line, next_line):
    """An item's tag and text. They are two or more spaces apart, or, where the tag
    fills its column, one space before the column its continuation lines start at."""
    match = ITEM.match(line)
    if match.group(2) is None and next_line.startswith("   "):
        column = len(next_line) - len(next_line.lstrip())
        if len(line) > column and line[column - 1] == " " and line[column] != " ":
            return [line[2:column - 1].strip(), line[column:].strip()]
    return [match.group(1), match.group(2) or ""]


def parse(text):
    """The help text as (usage lines, blocks); a block is ("heading", text),
    ("paragraph", text) or ("item", tag, text)."""
    lines = text.rstrip("\n").split("\n")
    usage = []
    i = 0
    if lines and lines[0].startswith("usage: "):
        usage.append(lines[0][len("usage: "):])
        i = 1
        while i < len(lines) and lines[i].startswith(" "):
            usage.append(lines[i][len("usage: "):].rstrip())
            i += 1

    blocks = []
    paragraph = []

    def end_paragraph():
        if paragraph:
            blocks.append(("paragraph", " ".join(paragraph)))
            paragraph.clear()

    rest = lines[i:]
    for index, line in enumerate(rest):
        if not line.strip():
            end_paragraph()
        elif not line.startswith(" ") and line.endswith(":"):
            end_paragraph()
            blocks.append(("heading", line[:-1]))
        elif line.startswith("  ") and not line.startswith("   "):
            end_paragraph()
            blocks.append(["item", *split_item(line, rest[index + 1] if index + 1 < len(rest) else "")])
        elif line.startswith("   ") and blocks and blocks[-1][0] == "item" and not paragraph:
            blocks[-1][2] = (blocks[-1][2] + " " + line.strip()).strip()
        else:
            paragraph.append(line.strip())
    end_paragraph()
    return usage, blocks


def commands_of(blocks):
    """The subcommands of the top help's "Commands:" list, with their summaries."""
    commands = []
    in_commands = False
    for block in blocks:
        if block[0] == "heading":
            in_commands = block[1] == "Commands"
        elif block[0] == "item" and in_commands:
            commands.append((block[1], block[2]))
        elif block[0] == "paragraph":
            in_commands = False
    return commands


def options_of(usage, blocks):
    """Every option a command takes: those of its synopsis and of its option lists
    (an item's text names the options that go with it, such as --melody beside --chords)."""
    found = []
    texts = list(usage) + [" ".join(block[1:]) for block in blocks if block[0] == "item" and block[1].startswith("-")]
    for text in texts:
        for option in OPTION.findall(text):
            if option not in found:
                found.append(option)
    return found


def words_of(blocks):
    """The single words a command lists as items of its own (its own subcommands, if any)."""
    return [block[1] for block in blocks if block[0] == "item" and re.fullmatch(r"[a-z][\w-]*", block[1])]


def choices_of(usage):
    """Options whose synopsis spells out their values: "--mode minor|major|..." gives
    {"--mode": ["minor", "major", ...]}; values in capitals (FILE, N) are placeholders."""
    choices = {}
    for option, values in re.findall(r"\[(--[\w-]+) ([\w|.-]+)\]", " ".join(usage)):
        words = [v for v in values.split("|") if re.fullmatch(r"[a-z0-9][\w-]*", v)]
        if len(words) > 1:
            choices[option] = words
    return choices


#==============================================================================
# The manual page.

def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def roff_tag(tag):
    """An item's tag: a command or options in bold, their arguments in italics, as "--out DIR"."""
    words = []
    for index, word in enumerate(tag.split(" ")):
        font = "B" if index == 0 or word.startswith("-") else "I"
        words.append("\\f%s%s\\fR" % (font, roff(word)) if word else "")
    return " ".join(words)


def roff_blocks(blocks, heading_macro=".SS"):
    out = []
    for block in blocks:
        if block[0] == "heading":
            out.append('%s "%s"' % (heading_macro, roff(block[1]).replace('"', "")))
        elif block[0] == "paragraph":
            out += [".PP", roff(block[1])]
        else:
            out += [".TP", roff_tag(block[1])]
            if block[2]:
                out.append(roff(block[2]))
    return out


def roff_synopsis(usage):
    return [".nf"] + [roff(line) for line in usage] + [".fi"]


def manual_page(tool, version, date):
    usage, blocks = parse(help_text(tool))
    commands = commands_of(blocks)
    paragraphs = [b[1] for b in blocks if b[0] == "paragraph"]
    description = paragraphs[0] if paragraphs else ""
    summary = description.split(": ", 1)[-1].split(".")[0]

    out = ['.TH QUILLFOLD 1 "%s" "quillfold %s" "User Commands"' % (date, version),
           ".nh", ".ad l",
           ".SH NAME", "quillfold \\- " + roff(summary),
           ".SH SYNOPSIS"] + roff_synopsis(usage)
    for name, _ in commands:
        out += [".br", ".B quillfold %s" % roff(name), ".RI [ options ]"]
    out += [".SH DESCRIPTION"] + roff_blocks(blocks)

    for name, _ in commands:
        sub_usage, sub_blocks = parse(help_text(tool, name))
        out += ['.SH "QUILLFOLD %s"' % roff(name.upper())] + roff_synopsis(sub_usage) + roff_blocks(sub_blocks)

    out += [".SH SEE ALSO", "The README in /usr/share/doc/zentrope\\-quillfold/, and",
            ".BR zentrope\\-quillfold (1),", "the standalone app."]
    return "\n".join(out) + "\n"


#==============================================================================
# The bash completion.

def shell_words(words):
    return " ".join(words)


def completion_script(tool):
    usage, blocks = parse(help_text(tool))
    commands = [name for name, _ in commands_of(blocks)]
    top = commands + options_of(usage, [b for b in blocks if b[0] == "item" and b[1].startswith("-")])

    cases = []
    value_cases = []
    for name in commands:
        sub_usage, sub_blocks = parse(help_text(tool, name))
        cases.append('        %s) options="%s"; words="%s" ;;'
                     % (name, shell_words(options_of(sub_usage, sub_blocks)), shell_words(words_of(sub_blocks))))
        for option, values in choices_of(sub_usage).items():
            value_cases.append('        %s:%s) COMPREPLY=($(compgen -W "%s" -- "$cur")); return ;;'
                               % (name, option, shell_words(values)))

    return """# bash completion of quillfold, written from its --help texts when it was built.
# Subcommands first, then each one's options; an option's value is a file name
# unless the help spells out its choices.

_quillfold()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "%s" -- "$cur"))
        return
    fi

    local command=${COMP_WORDS[1]} options="" words=""
    case $command in
%s
        *) return ;;
    esac

    case $command:$prev in
%s
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $COMP_CWORD -eq 2 && -n $words ]]; then
        COMPREPLY=($(compgen -W "$words" -- "$cur"))
    fi
}

complete -o default -o bashdefault -F _quillfold quillfold
""" % (shell_words(top), "\n".join(cases), "\n".join(value_cases))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True, help="the built quillfold")
    parser.add_argument("--epoch", type=int, required=True, help="the page's date, seconds since 1970")
    parser.add_argument("--man", required=True, help="the manual page to write (gzip)")
    parser.add_argument("--completion", required=True, help="the bash completion script to write")
    args = parser.parse_args()

    version = subprocess.run([args.tool, "--version"], capture_output=True, text=True, check=True).stdout.split()[-1]
    date = datetime.datetime.fromtimestamp(args.epoch, datetime.timezone.utc).strftime("%Y-%m-%d")

    for path in (args.man, args.completion):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)

    # gzip as Debian wants it: the most compression, and no name or time in the header.
    with open(args.man, "wb") as raw, gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as page:
        page.write(manual_page(args.tool, version, date).encode("utf-8"))

    with open(args.completion, "w", encoding="utf-8") as script:
        script.write(completion_script(args.tool))
    return 0


if __name__ == "__main__":
    sys.exit(main())
