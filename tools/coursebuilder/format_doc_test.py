"""FORMAT.md as a reader sees it: rendered by a CommonMark renderer that knows tables (cmark-gfm
with its table extension, as the usual Markdown viewers show a file), every heading, code block,
paragraph, list item and table of the file must come out as written. The file's text is read line
by line as its author wrote it (a line starting with three backquotes opens or closes a code block,
a line starting with '#' outside one is a heading, a blank line ends a paragraph, item or table, a
line starting with '|' after a blank line or a heading begins a table whose rows are the lines up
to the next blank line or heading, and a list marker begins an item only where a paragraph does
not go on: after a blank line, a heading or another item), and that is compared with the
renderer's document tree. A table must render as a table of the rows and cells written: plain
CommonMark (cmark) has no tables and would run its rows into one paragraph. Apart from that
reading, every line that starts with '|' must lie inside a table of the rendered tree (by the
renderer's source positions): a row cut off its table by a line of prose reads as prose in the
renderer and in the reading alike.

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
RENDERER = ['cmark-gfm', '-e', 'table', '--to', 'xml']
HAVE_RENDERER = shutil.which(RENDERER[0]) is not None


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


def as_written_block_lines(text):
    """The paragraphs, list items and tables outside code blocks, in order, as (kind, lines): what
    the author wrote, each a run of lines up to a blank line, a heading or the next item."""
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
        if line.startswith('|') and (current is None or current[0] == 'table'):
            if current is None:
                current = ['table', []]
                blocks.append(current)
            current[1].append(line)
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
    return blocks


def as_written_blocks(text):
    """The same as (kind, text), the text comparable with the rendered one."""
    return [(kind, comparable(' '.join(lines), written=True)) for kind, lines in as_written_block_lines(text)]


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


def document_tree(text, sourcepos=False):
    run = subprocess.run(RENDERER + (['--sourcepos'] if sourcepos else []), input=text, capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        raise AssertionError(RENDERER[0] + ' failed: ' + run.stderr)
    return ET.fromstring(run.stdout)


def rendered(text):
    """The headings and code blocks of the rendered document tree."""
    root = document_tree(text)
    headings = [(int(h.get('level')), plain_text(h)) for h in root.iter(NS + 'heading')]
    blocks = [c.text or '' for c in root.iter(NS + 'code_block')]
    return headings, blocks


def rendered_blocks(text):
    """The rendered paragraphs outside lists, list items and tables, in order, as (kind, text)."""
    root = document_tree(text)
    blocks = []

    def walk(node):
        for child in node:
            if child.tag == NS + 'item':
                blocks.append(('item', comparable(plain_text(child))))
            elif child.tag == NS + 'table':
                blocks.append(('table', comparable(plain_text(child))))
            elif child.tag == NS + 'paragraph':
                blocks.append(('paragraph', comparable(plain_text(child))))
            elif child.tag not in (NS + 'code_block', NS + 'heading'):
                walk(child)

    walk(root)
    return blocks


def written_cells(row):
    """The cells of a written table row: split at each '|' outside a code span and not escaped,
    the outer pipes left off."""
    cells, cell, in_code, i = [], '', False, 0
    body = row.strip()
    if body.startswith('|'):
        body = body[1:]
    if body.endswith('|') and not body.endswith('\\|'):
        body = body[:-1]
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body) and body[i + 1] == '|':
            cell += '|'
            i += 2
            continue
        if c == '`':
            in_code = not in_code
        if c == '|' and not in_code:
            cells.append(cell)
            cell = ''
        else:
            cell += c
        i += 1
    cells.append(cell)
    return [comparable(c, written=True) for c in cells]


DELIMITER_ROW = re.compile(r'^\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$')


def written_tables(text):
    """Each table of the file as its author wrote it: its rows (the delimiter row left out), each
    a list of its cells' comparable texts, and whether its second line is a delimiter row."""
    tables = []
    for kind, lines in as_written_block_lines(text):
        if kind != 'table':
            continue
        delimited = len(lines) > 1 and DELIMITER_ROW.match(lines[1]) is not None
        rows = [written_cells(line) for n, line in enumerate(lines) if not (n == 1 and delimited)]
        tables.append((rows, delimited))
    return tables


def rendered_tables(text):
    """Each table of the rendered tree: its rows (header first), each a list of its cells' texts."""
    tables = []
    for table in document_tree(text).iter(NS + 'table'):
        rows = []
        for row in table:
            if row.tag in (NS + 'table_header', NS + 'table_row'):
                rows.append([comparable(plain_text(cell)) for cell in row if cell.tag == NS + 'table_cell'])
        tables.append(rows)
    return tables


def rendered_line_ranges(text, kind):
    """The lines (numbered from 1) that the rendered nodes of that kind span."""
    lines = set()
    for node in document_tree(text, sourcepos=True).iter(NS + kind):
        start, end = node.get('sourcepos').split('-')
        lines.update(range(int(start.split(':')[0]), int(end.split(':')[0]) + 1))
    return lines


def pipe_lines_outside_tables(text):
    """The lines (number, text) that start with '|' and render neither inside a table nor inside a
    code block."""
    shown = rendered_line_ranges(text, 'table') | rendered_line_ranges(text, 'code_block')
    return [(number, line) for number, line in enumerate(text.split('\n'), 1)
            if line.startswith('|') and number not in shown]


def unmarked(heading_text):
    """A written heading's text without the backquotes of its code spans."""
    return heading_text.replace('`', '')


class FormatDocument(unittest.TestCase):
    @unittest.skipUnless(HAVE_RENDERER or os.environ.get('CI'), 'cmark-gfm is not installed')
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

    @unittest.skipUnless(HAVE_RENDERER or os.environ.get('CI'), 'cmark-gfm is not installed')
    def test_paragraphs_and_lists_render_as_written(self):
        with open(DOC, encoding='utf-8') as f:
            text = f.read()
        written = as_written_blocks(text)
        shown = rendered_blocks(text)
        self.assertGreater(len(written), 50)
        for number, (a, b) in enumerate(zip(shown, written)):
            self.assertEqual(a, b, 'block %d: rendered %r, written %r' % (number + 1, a, b))
        self.assertEqual(len(shown), len(written))

    @unittest.skipUnless(HAVE_RENDERER or os.environ.get('CI'), 'cmark-gfm is not installed')
    def test_every_table_renders_as_a_table_of_its_rows_and_cells(self):
        with open(DOC, encoding='utf-8') as f:
            text = f.read()
        written = written_tables(text)
        self.assertGreater(len(written), 5)
        for number, (rows, delimited) in enumerate(written):
            self.assertTrue(delimited, 'table %d has no delimiter row under its header: %r' % (number + 1, rows[0]))
        shown = rendered_tables(text)
        self.assertEqual(len(shown), len(written), 'tables rendered, tables written')
        for number, (shown_rows, (rows, _)) in enumerate(zip(shown, written)):
            self.assertEqual(len(shown_rows), len(rows), 'rows of table %d' % (number + 1))
            for row, (a, b) in enumerate(zip(shown_rows, rows)):
                self.assertEqual(a, b, 'table %d, row %d' % (number + 1, row + 1))

    @unittest.skipUnless(HAVE_RENDERER or os.environ.get('CI'), 'cmark-gfm is not installed')
    def test_every_line_starting_with_a_pipe_renders_inside_a_table(self):
        with open(DOC, encoding='utf-8') as f:
            text = f.read()
        self.assertEqual(pipe_lines_outside_tables(text), [], 'lines of a table that render outside it')

    @unittest.skipUnless(HAVE_RENDERER or os.environ.get('CI'), 'cmark-gfm is not installed')
    def test_a_row_cut_off_its_table_by_a_sentence_is_found(self):
        # The video table as it once stood: a sentence between two of its rows, the last row read
        # as the sentence's second line by the renderer and by the reading of the written file
        # alike, so only the source positions tell that the row left its table.
        broken = ('| line | variable |\n|---|---|\n| `play-bar N` | 11003: 1 a play bar |\n\n'
                  'Each of the four flags is 1 or 0; another value is refused at its line.\n'
                  '| `file NAME` | 25; not written without a name |\n')
        self.assertEqual(rendered_blocks(broken), as_written_blocks(broken))
        self.assertEqual(pipe_lines_outside_tables(broken),
                         [(6, '| `file NAME` | 25; not written without a name |')])
        mended = ('| line | variable |\n|---|---|\n| `play-bar N` | 11003: 1 a play bar |\n'
                  '| `file NAME` | 25; not written without a name |\n\n'
                  'Each of the four flags is 1 or 0; another value is refused at its line.\n')
        self.assertEqual(pipe_lines_outside_tables(mended), [])
        # A row inside a code block is no table's, and plain text.
        self.assertEqual(pipe_lines_outside_tables('```\n| a | b |\n```\n'), [])
        # A table without its delimiter row renders as a paragraph.
        self.assertEqual(pipe_lines_outside_tables('| a | b |\n| c | d |\n'), [(1, '| a | b |'), (2, '| c | d |')])

    def test_the_reading_sees_a_table_that_renders_as_a_paragraph(self):
        # What plain CommonMark makes of every table: its rows run into one paragraph. Without a
        # delimiter row the renderer that knows tables does the same; a table written right under a
        # paragraph's line (no blank line between) is read as that paragraph's, and the renderer's
        # table there is flagged.
        table = '| line | makes |\n|---|---|\n| `a` | one |\n| `b` | two |\n'
        broken = table.replace('|---|---|\n', '')
        self.assertEqual([t for t, _ in written_tables(table)], [[['line', 'makes'], ['a', 'one'], ['b', 'two']]])
        self.assertEqual([d for _, d in written_tables(broken)], [False])
        self.assertEqual(as_written_blocks('Text\n' + table), [('paragraph', 'Textlinemakesaonebtwo')])
        if HAVE_RENDERER:
            self.assertEqual(rendered_tables(table), [t for t, _ in written_tables(table)])
            self.assertEqual(rendered_blocks(table), as_written_blocks(table))
            self.assertNotEqual(rendered_blocks(broken), as_written_blocks(broken))
            self.assertNotEqual(rendered_blocks('Text\n' + table), as_written_blocks('Text\n' + table))
        if shutil.which('cmark'):
            plain = subprocess.run(['cmark', '--to', 'xml'], input=table, capture_output=True, text=True, timeout=60)
            self.assertNotIn('<table', plain.stdout)

    def test_the_reading_sees_a_line_that_begins_a_list_inside_a_paragraph(self):
        # What broke the file once: a wrapped sentence whose line began with "1." became a list.
        text = 'A width of at least\n1. The objects are checked.\n\n- an item\n  wrapped\n- another\n'
        self.assertEqual(as_written_blocks(text), [('paragraph', 'Awidthofatleast1Theobjectsarechecked'),
                                                   ('item', 'anitemwrapped'), ('item', 'another')])
        if HAVE_RENDERER:
            self.assertNotEqual(rendered_blocks(text), as_written_blocks(text))
            fixed = text.replace('least\n1.', 'least 1.\n')
            self.assertEqual(rendered_blocks(fixed), as_written_blocks(fixed))

    def test_the_reading_sees_a_fence_with_text_behind_it(self):
        # What broke the file once: prose behind a closing fence keeps the block open to the end.
        text = '# One\n\n```\ncode\n``` prose behind the fence\n\n## Two\n\n```\nmore\n```\n'
        headings, blocks, _ = as_written(text)
        self.assertEqual(headings, [(1, 'One'), (2, 'Two')])
        if HAVE_RENDERER:
            self.assertNotEqual(rendered(text), (headings, blocks))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
