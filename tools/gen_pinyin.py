#!/usr/bin/env python3
"""Generates framework/HzSpellTable.inc, the pinyin tables of THzSpell.

Source: the readings of Unihan_Readings.txt.bz2 (Debian package unicode-data).
For every GBK double-byte code (lead 0x81-0xFE, trail 0x40-0xFE) the character's usual
reading becomes an index into a sorted table of toneless syllables; u-umlaut is written
"v", as users type it.

The usual reading: the 3,755 level-1 characters of GB2312 (0xB0A1-0xD7F9) are sorted by
pronunciation, so the block falls into one run per initial letter. The runs are found as
the monotone letter sequence that agrees best with the first kMandarin readings; a
character whose first reading begins with another letter than its run (长 in the C run,
厦 in the X run) takes its first reading from kHanyuPinlu, kXHC1983, kTGHZ2013 or
kHanyuPinyin that begins with the run's letter, so that 长沙 gives CS and 厦门 XM. Every
other character takes its first kMandarin reading. A compatibility ideograph without a
reading of its own takes the reading of its canonical equivalent (they are the same
character). GBK ideographs that still have no reading are listed, so the tests can tell
a missing reading from a broken table.

Usage: tools/gen_pinyin.py [--unihan FILE] [--out FILE]
The output depends only on the input file: running it twice gives the same bytes.
"""
import argparse
import bz2
import os
import re
import sys
import unicodedata

LEADS = range(0x81, 0xFF)    # 126 rows
TRAILS = range(0x40, 0xFF)   # 191 columns
MAX_SYLLABLES = 526          # index 0 means "no syllable"
MAX_SYLLABLE_LEN = 6
NUMBERS_PER_LINE = 24


# Fields that list a character's readings, in the order they are tried for a level-1 character
# whose first kMandarin reading does not fit its GB2312 run.
READING_FIELDS = ("kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013", "kHanyuPinyin")
LEVEL1_FIRST, LEVEL1_LAST = 0xB0A1, 0xD7F9


def read_unihan(path):
    readings = {}   # code point -> first kMandarin reading
    others = {}     # code point -> every reading of READING_FIELDS, in that order
    version = "unknown"
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                m = re.match(r"#\s*Unicode version:\s*(\S+)", line)
                if m:
                    version = m.group(1)
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in READING_FIELDS:
                continue
            cp = int(parts[0][2:], 16)
            if parts[1] == "kMandarin":
                readings[cp] = parts[2].split()[0]
            others.setdefault(cp, {})[parts[1]] = reading_list(parts[2])
    return readings, others, version


def reading_list(value):
    """'cháng zhǎng', '0121.040:cháng 1456.020:zhǎng', '10263.020:chí,shi', 'pì(68) bì(27)'."""
    out = []
    for item in value.split():
        item = item.split(":", 1)[-1]
        for r in item.split(","):
            r = re.sub(r"\(\d+\)$", "", r)
            if r:
                out.append(r)
    return out


def level1_chars():
    chars = []
    for code in range(LEVEL1_FIRST, LEVEL1_LAST + 1):
        lead, trail = code >> 8, code & 0xFF
        if 0xA1 <= trail <= 0xFE:
            chars.append(bytes([lead, trail]).decode("gb2312"))
    return chars


def level1_runs(chars, readings):
    """The initial letter of each level-1 character: the monotone sequence of letters that
    differs least from the initials of the first kMandarin readings."""
    first = [toneless(readings[ord(c)])[0] for c in chars]
    letters = sorted(set(first))
    n, m = len(chars), len(letters)
    cost = [int(first[0] != letters[j]) for j in range(m)]
    back = []
    for i in range(1, n):
        best, arg, row, brow = None, 0, [], []
        for j in range(m):
            if best is None or cost[j] < best:
                best, arg = cost[j], j
            row.append(best + int(first[i] != letters[j]))
            brow.append(arg)
        cost = row
        back.append(brow)
    j = min(range(m), key=lambda k: cost[k])
    fit = [None] * n
    for i in range(n - 1, -1, -1):
        fit[i] = letters[j]
        if i > 0:
            j = back[i - 1][j]
    return dict(zip(chars, fit))


def usual_readings(readings, others):
    """First kMandarin readings, with the level-1 characters fitted to their GB2312 run."""
    usual = dict(readings)
    runs = level1_runs(level1_chars(), readings)
    for ch, letter in runs.items():
        cp = ord(ch)
        if toneless(readings[cp])[0] == letter:
            continue
        candidates = [r for f in READING_FIELDS for r in others.get(cp, {}).get(f, [])]
        fitting = [r for r in candidates if toneless(r)[0] == letter]
        if not fitting:
            sys.exit("no reading of %s (GB2312 %s) begins with %s" % (ch, ch.encode("gb2312").hex(), letter))
        usual[cp] = fitting[0]
    return usual


def toneless(reading):
    """nǚ -> nv, lüè -> lve, zhōng -> zhong."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308" and out and out[-1] == "u":
            out[-1] = "v"
        elif not unicodedata.combining(ch):
            out.append(ch)
    s = "".join(out)
    if not re.fullmatch(r"[a-z]{1,%d}" % MAX_SYLLABLE_LEN, s):
        sys.exit("unexpected reading %r -> %r" % (reading, s))
    return s


def is_ideograph(ch):
    name = unicodedata.name(ch, "")
    return name.startswith("CJK UNIFIED IDEOGRAPH") or name.startswith("CJK COMPATIBILITY IDEOGRAPH")


def build(readings):
    cells = {}      # (lead, trail) -> syllable
    no_reading = []
    for lead in LEADS:
        for trail in TRAILS:
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            cp = ord(ch)
            reading = readings.get(cp)
            if reading is None:
                canon = unicodedata.normalize("NFC", ch)
                if canon != ch and len(canon) == 1:
                    reading = readings.get(ord(canon))
            if reading is not None:
                cells[(lead, trail)] = toneless(reading)
            elif is_ideograph(ch):
                no_reading.append((lead << 8) | trail)
    syllables = [""] + sorted(set(cells.values()))
    if len(syllables) - 1 > MAX_SYLLABLES:
        sys.exit("too many syllables: %d" % (len(syllables) - 1))
    return cells, syllables, no_reading


def emit_numbers(values, indent, fmt):
    lines = []
    for i in range(0, len(values), NUMBERS_PER_LINE):
        lines.append(indent + ",".join(fmt(v) for v in values[i:i + NUMBERS_PER_LINE]))
    return ",\n".join(lines)


def render(cells, syllables, no_reading, version):
    number = {s: i for i, s in enumerate(syllables)}
    out = []
    out.append("// Generated by tools/gen_pinyin.py from Unihan readings (Unicode %s). Do not edit." % version)
    out.append("// GB2312 level-1 characters read as their GB2312 order says; the others by kMandarin.")
    out.append("// HzSyllables: index 0 is \"no syllable\"; the others are toneless, lower case, u-umlaut as v.")
    out.append("// HzCharIndex[lead - 0x81][trail - 0x40]: syllable index of each GBK double-byte code.")
    out.append("// HzNoReadingCodes: GBK ideographs (lead << 8 | trail) for which Unihan gives no reading.")
    out.append("")
    out.append("constexpr int HzSyllableCount = %d;" % len(syllables))
    out.append("constexpr int HzSyllableWidth = %d;" % (MAX_SYLLABLE_LEN + 1))
    out.append("const char HzSyllables[HzSyllableCount][HzSyllableWidth] = {")
    quoted = ['"%s"' % s for s in syllables]
    for i in range(0, len(quoted), 12):
        out.append("    " + ", ".join(quoted[i:i + 12]) + ",")
    out.append("};")
    out.append("")
    out.append("const quint16 HzCharIndex[%d][%d] = {" % (len(LEADS), len(TRAILS)))
    for lead in LEADS:
        row = [number[cells[(lead, t)]] if (lead, t) in cells else 0 for t in TRAILS]
        while row and row[-1] == 0:
            row.pop()   # the rest of the row is zero-initialised
        if not row:
            out.append("    {}, // 0x%02X" % lead)
            continue
        out.append("    { // 0x%02X" % lead)
        out.append(emit_numbers(row, "        ", str))
        out.append("    },")
    out.append("};")
    out.append("")
    out.append("constexpr int HzNoReadingCount = %d;" % len(no_reading))
    out.append("const quint16 HzNoReadingCodes[HzNoReadingCount > 0 ? HzNoReadingCount : 1] = {")
    out.append(emit_numbers(no_reading or [0], "    ", lambda v: "0x%04X" % v))
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Generate the pinyin tables of THzSpell.")
    ap.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    ap.add_argument("--out", default=os.path.join(top, "framework", "HzSpellTable.inc"))
    args = ap.parse_args()
    readings, others, version = read_unihan(args.unihan)
    cells, syllables, no_reading = build(usual_readings(readings, others))
    text = render(cells, syllables, no_reading, version)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("%s: %d syllables, %d characters, %d ideographs without reading"
          % (args.out, len(syllables) - 1, len(cells), len(no_reading)))


if __name__ == "__main__":
    main()
