"""FORMAT.md as a reader sees it: rendered by a CommonMark renderer (cmark), every heading and every
code block of the file must come out as written. The file's text is read line by line as its
author wrote it (a line starting with three backquotes opens or closes a code block, a line
starting with '#' outside one is a heading), and that is compared with cmark's document tree.

    format_doc_test.py [FORMAT.md]"""
import os
import re
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DOC = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'FORMAT.md')
NS = '{http://commonmark.org/xml/1.0}'


def as_written(text):
    """The headings (level, text) and code blocks of the file as its author laid them out."""
    headings, blocks = [], []
    block = None
    for line in text.split('\n'):
        if line.startswith('```'):
            if block is None:
                block = []
            else:
                blocks.append('\n'.join(block) + '\n' if block else '')
                block = None
            continue
        if block is not None:
            block.append(line)
            continue
        heading = re.match(r'^(#{1,6}) +(.*?)\s*#*\s*$', line)
        if heading:
            headings.append((len(heading.group(1)), heading.group(2)))
    return headings, blocks, block is not None


def plain_text(node):
    """A heading's text as it reads: its text, code spans and emphasis joined."""
    parts = []
    for child in node.iter():
        if child.tag in (NS + 'text', NS + 'code'):
            parts.append(child.text or '')
    return ''.join(parts)


def rendered(text):
    """The headings and code blocks of cmark's document tree."""
    run = subprocess.run(['cmark', '--to', 'xml'], input=text, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError('cmark failed: ' + run.stderr)
    root = ET.fromstring(run.stdout)
    headings = [(int(h.get('level')), plain_text(h)) for h in root.iter(NS + 'heading')]
    blocks = [c.text or '' for c in root.iter(NS + 'code_block')]
    return headings, blocks


def unmarked(heading_text):
    """A written heading's text without the backquotes of its code spans."""
    return heading_text.replace('`', '')


class FormatDocument(unittest.TestCase):
    @unittest.skipUnless(shutil.which('cmark') or os.environ.get('CI'), 'cmark is not installed')
    def test_headings_and_code_blocks_render_as_written(self):
        with open(DOC, encoding='utf-8') as f:
            text = f.read()
        headings, blocks, open_block = as_written(text)
        self.assertFalse(open_block, 'a code block is never closed')
        self.assertGreater(len(headings), 10)
        self.assertGreater(len(blocks), 10)
        shown_headings, shown_blocks = rendered(text)
        self.assertEqual(shown_headings, [(level, unmarked(t)) for level, t in headings])
        self.assertEqual(len(shown_blocks), len(blocks))
        for number, (shown, written) in enumerate(zip(shown_blocks, blocks)):
            self.assertEqual(shown, written, 'code block %d' % (number + 1))

    def test_the_reading_sees_a_fence_with_text_behind_it(self):
        # What broke the file once: prose behind a closing fence keeps the block open to the end.
        text = '# One\n\n```\ncode\n``` prose behind the fence\n\n## Two\n\n```\nmore\n```\n'
        headings, blocks, _ = as_written(text)
        self.assertEqual(headings, [(1, 'One'), (2, 'Two')])
        if shutil.which('cmark'):
            self.assertNotEqual(rendered(text), (headings, blocks))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
