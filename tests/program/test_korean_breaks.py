"""Korean is written with blanks between its words and breaks only at them: every alert and
update prompt of the program's snapshot cycle in Korean, read from the program's own layout
(each text's glyphs line by line), breaks no word inside, but for a word wider than a whole line.

Pictures of each box are saved when LINKORA_WALK_PICTURES names a folder."""

import os
import unittest

from snapshotcycle import SNAPSHOT_ARGUMENTS, walk_the_cycle
from windowwalk import Walk


def is_hangul(character):
    return "\uac00" <= character <= "\ud7a3" or "\u1100" <= character <= "\u11ff" or "\u3130" <= character <= "\u318f"


def lines_of(control):
    """The control's text as the lines it shows (blanks kept at the end of the line they follow),
    from the glyphs it drew on each line; None when the glyphs are not its text's (a component
    that draws more, or less, than its text)."""
    text = control["text"]
    # Each line's characters, one for each glyph it drew (blanks draw none).
    counts = [len(line[5]) for line in control.get("lines", [])]
    inked = [i for i, character in enumerate(text) if not character.isspace()]
    if not counts or sum(counts) != len(inked):
        return None
    lines, start, drawn = [], 0, 0
    for count in counts[:-1]:
        drawn += count
        end = inked[drawn]  # the first character of the next line
        lines.append(text[start:end])
        start = end
    lines.append(text[start:])
    return lines


def words_broken_inside(lines):
    """The places where a line ends inside a word ("데이/터가"), leaving out a word that a line
    holds alone, since a word wider than the line can only be cut."""
    broken = []
    for line, following in zip(lines, lines[1:]):
        if line and following and not line[-1].isspace() and line[-1] != "\n" and not following[0].isspace():
            last_word = line.split()[-1] if line.split() else ""
            if line.strip() != last_word:
                broken.append("%s/%s" % (last_word, following.split()[0]))
    return broken


class KoreanBreaksWalk(unittest.TestCase):
    def test_no_korean_box_breaks_inside_a_word(self):
        pictures = os.environ.get("LINKORA_WALK_PICTURES")
        walk = Walk.for_test(self, with_tray=False, program_args=SNAPSHOT_ARGUMENTS, language="ko",
                             pictures=os.path.join(pictures, "ko") if pictures else None)
        broken, wrapped, seen = [], [0], [0]

        def look_at_alert(box):
            seen[0] += 1
            area = walk.geometry(box)
            walk.picture("alert-%d" % seen[0], box)
            for shown in walk.settled_layout():
                if shown["bounds"][:2] != list(area[:2]):
                    continue
                for control in shown["components"]:
                    lines = lines_of(control)
                    if lines is None or len(lines) < 2 or not any(map(is_hangul, control["text"])):
                        continue
                    wrapped[0] += 1
                    broken.extend((seen[0], control["kind"], control["text"], place)
                                  for place in words_broken_inside(lines))

        alerts, _ = walk_the_cycle(walk, "torvane-healthy", look_at_alert=look_at_alert)
        self.assertGreaterEqual(alerts, 18, "the cycle showed only %d alerts" % alerts)
        # Most boxes wrap their Korean text: a walk that found few read nothing it meant to.
        self.assertGreaterEqual(wrapped[0], 10, "only %d wrapped Korean texts read" % wrapped[0])
        self.assertEqual(broken, [], "Korean words broken inside:\n" + "\n".join(map(str, broken)))


if __name__ == "__main__":
    unittest.main()
