#!/usr/bin/env python3
# Lets the bundled text fonts shape a run of the scripts their currency signs bring in.
#
# A sign of a complex script (the taka, U+09F3, is Bengali) makes the figure after it one run of
# that script: the digits take the sign's script. Qt only draws such a run in a font whose GSUB
# names the script, so without it the whole figure, digits included, went to a fallback font.
# This names the script in GSUB and GPOS with the font's own default features, glyphs unchanged;
# the sign itself still comes from "VeXo Signs". Needs Debian's python3-fonttools; run once per
# font file, again on a new upstream font: it leaves a font that already names the script alone.
#
#   /usr/bin/python3 scripts/font_sign_scripts.py assets/fonts/Inter_*.ttf assets/fonts/SpaceGrotesk_*.ttf
import copy
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables

SCRIPTS = ("beng", "bng2")


def add_scripts(font):
    changed = False
    for tag in ("GSUB", "GPOS"):
        if tag not in font:
            continue
        script_list = font[tag].table.ScriptList
        records = {r.ScriptTag: r for r in script_list.ScriptRecord}
        base = records.get("DFLT") or records.get("latn")
        for script in SCRIPTS:
            if script in records or base is None:
                continue
            rec = otTables.ScriptRecord()
            rec.ScriptTag = script
            rec.Script = otTables.Script()
            rec.Script.DefaultLangSys = copy.deepcopy(base.Script.DefaultLangSys)
            rec.Script.LangSysRecord = []
            rec.Script.LangSysCount = 0
            script_list.ScriptRecord.append(rec)
            changed = True
        script_list.ScriptRecord.sort(key=lambda r: r.ScriptTag)
        script_list.ScriptCount = len(script_list.ScriptRecord)
    return changed


def main(paths):
    for path in paths:
        font = TTFont(path)
        if add_scripts(font):
            font.save(path)
            print("named", ", ".join(SCRIPTS), "in", path)


if __name__ == "__main__":
    main(sys.argv[1:])
