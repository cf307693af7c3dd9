"""FORMAT.md as a reader sees it: rendered by a CommonMark renderer (cmark), every heading, code
block, paragraph and list item of the file must come out as written. The file's text is read line
by line as its author wrote it (a line starting with three backquotes opens or closes a code block,
a line starting with '#' outside one is a heading, a blank line ends a paragraph or item, and a
list marker begins an item only where a paragraph does not go on: after a blank line, a heading or
another item), and that is compared with cmark's document tree.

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


LIST_MARKER = re.compile(r'^ {0,3}([-*+]|\d{1,9}[.)])( +|$)')


def as_written_blocks(text):
    """The paragraphs and list items outside code blocks, in order, as (kind, text): what the
    author wrote, each a run of lines up to a blank line, a heading or the next item."""
    blocks = []
    current = None  # [kind, lines]
    in_code = False
    for line in text.split('\n'):
        if line.startswith('```'):
            in_code = not in_code
            current = None
            continue
        if in_code:
            continue
        if not line.strip() or re.match(r'^#{1,6} ', line):
            current = None
            continue
        marker = LIST_MARKER.match(line)
        if marker and (current is None or current[0] == 'item'):
            current = ['item', [line[marker.end():]]]
            blocks.append(current)
        elif current is None:
            current = ['paragraph', [line]]
            blocks.append(current)
        else:
            current[1].append(line)
    return [(kind, comparable(' '.join(lines), written=True)) for kind, lines in blocks]


def comparable(text, written=False):
    """Letters and digits of a text, the link targets of written Markdown left out, so that the
    written and the rendered text compare whatever the inline markup."""
    if written:
        text = re.sub(r'\]\([^)]*\)', ']', text)
    return re.sub(r'[^0-9A-Za-z]', '', text)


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


def rendered_blocks(text):
    """cmark's paragraphs outside lists and its list items, in order, as (kind, text)."""
    run = subprocess.run(['cmark', '--to', 'xml'], input=text, capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError('cmark failed: ' + run.stderr)
    root = ET.fromstring(run.stdout)
    blocks = []

    def walk(node):
        for child in node:
            if child.tag == NS + 'item':
                blocks.append(('item', comparable(plain_text(child))))
            elif child.tag == NS + 'paragraph':
                blocks.append(('paragraph', comparable(plain_text(child))))
            elif child.tag not in (NS + 'code_block', NS + 'heading'):
                walk(child)

    walk(root)
    return blocks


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

    @unittest.skipUnless(shutil.which('cmark') or os.environ.get('CI'), 'cmark is not installed')
    def test_paragraphs_and_lists_render_as_written(self):
        with open(DOC, encoding='utf-8') as f:
            text = f.read()
        written = as_written_blocks(text)
        shown = rendered_blocks(text)
        self.assertGreater(len(written), 50)
        for number, (a, b) in enumerate(zip(shown, written)):
            self.assertEqual(a, b, 'block %d: rendered %r, written %r' % (number + 1, a, b))
        self.assertEqual(len(shown), len(written))

    def test_the_reading_sees_a_line_that_begins_a_list_inside_a_paragraph(self):
        # What broke the file once: a wrapped sentence whose line began with "1." became a list.
        text = 'A width of at least\n1. The objects are checked.\n\n- an item\n  wrapped\n- another\n'
        self.assertEqual(as_written_blocks(text), [('paragraph', 'Awidthofatleast1Theobjectsarechecked'),
                                                   ('item', 'anitemwrapped'), ('item', 'another')])
        if shutil.which('cmark'):
            self.assertNotEqual(rendered_blocks(text), as_written_blocks(text))
            fixed = text.replace('least\n1.', 'least 1.\n')
            self.assertEqual(rendered_blocks(fixed), as_written_blocks(fixed))

    def test_the_reading_sees_a_fence_with_text_behind_it(self):
        # What broke the file once: prose behind a closing fence keeps the block open to the end.
        text = '# One\n\n```\ncode\n``` prose behind the fence\n\n## Two\n\n```\nmore\n```\n'
        headings, blocks, _ = as_written(text)
        self.assertEqual(headings, [(1, 'One'), (2, 'Two')])
        if shutil.which('cmark'):
            self.assertNotEqual(rendered(text), (headings, blocks))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
