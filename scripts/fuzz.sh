#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with sanitizers) and runs each of them for a bounded time
# from a seed corpus: scripts/fuzz.sh [seconds per target, default 60] [build folder]
# The course builder makes the seeds: small course files of the sample course for the targets
# that open courses, and the sample's sub-files for the chunk-stream target. Corpora grow in
# <build>/fuzz-corpus/<target>; whatever a target finds is kept in <build>/fuzz-findings/<target>.
# Each run first replays every seed, then mutates. Exits non-zero when any target finds
# something, when a seed maker fails, or when a target has no seeds.
# CORVANE_FUZZ_SEED fixes the mutations' random seed, so that a short run mutates the same way
# each time (CI's pass/fail then depends on the code, not on chance).
# CORVANE_FUZZ_BUILD_OPTIONS adds cmake options to the build (CI builds the fuzz targets in its
# sanitizer build folder, beside the tests of the Qt-free libraries).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$here/build-fuzz}
case $seconds in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds] [build folder]" >&2; exit 2 ;; esac

# Only the fuzz targets and the seed tools are built: one target per *_fuzz.cpp.
# Warnings are errors here as in every build CI runs (CI builds the fuzz targets in its sanitizer
# build folder, with the same options).
fuzz_targets=$(find "$here/src" "$here/tools" -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
# shellcheck disable=SC2086
CC=clang CXX=clang++ CORVANE_BUILD_TARGETS="corvane-coursebuild corvane-docdump corvane-raster-seeds $(echo $fuzz_targets)" \
  bash "$here/scripts/build.sh" "$build" -DCORVANE_FUZZ=ON -DCORVANE_BENCH=OFF -DCORVANE_WERROR=ON \
  ${CORVANE_FUZZ_BUILD_OPTIONS:-}

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
tool=$build/tools/coursebuilder/corvane-coursebuild
sample=$here/sample/sample.course
seeds=$build/fuzz-seeds
rm -rf "$seeds"

# Stored rich-text documents: the builder's documents (runs, tabs, bullets, a table, a picture),
# taken out of the course by corvane-docdump, beside a few RTF texts and a plain text.
document_seeds() {
  local out=$1 work=$seeds/document-course
  mkdir -p "$out" "$work"
  # A 2 x 1 bitmap of 24 bits per pixel.
  printf 'BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0' >"$work/pic.bmp"
  cat >"$work/documents.course" <<'COURSE'
chunkfile DOCS.DAT
  chunk TERTEXT base 1400
    document 1401
      paragraph centre space 120 240
      run "Title" bold size 16 font "Times New Roman" colour 0x0000FF
      paragraph indent 720 0 -360 bullet
      run "point" italic
      run " hidden" hidden
      paragraph numbered
      tabs 1440 right dots 2880 decimal none
      run "a\tb\tc"
      table 1500 2500
      run "A1"
      cell
      picture pic.bmp
      cell
    end
  end
  chunk TERTEXT base 1400
    document 1401
      run "plain"
    end
  end
end
book DOCS.NAV
end
COURSE
  "$tool" "$work/documents.course" "$work/documents.vcc"
  "$build/tools/docdump/corvane-docdump" --extract "$out" "$work/documents.vcc"
  printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\b bold\\b0\\cf1 red\\u8364?\\par}' >"$out/rtf-1"
  printf '{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row{\\*\\pn\\pnlvlblt{\\pntxtb x}}{\\pict\\wmetafile8 0102}\\tx720\\tqr\\tldot\\tx900 t\\par}' >"$out/rtf-2"
  printf 'plain text\r\nsecond line\r\n' >"$out/plain-1"
  # The target's first byte picks the way in (0: from memory, stored and read again; 1: as a
  # file's text): every document goes in both ways.
  for f in "$out"/*; do
    { printf '\0'; cat "$f"; } >"$f-memory"
    { printf '\1'; cat "$f"; } >"$f-file"
    rm "$f"
  done
}
# Vector pictures: the WMF, the EMF and the plot of the vector demo course, taken out of it by
# their first bytes (the placeable key, the header record with its " EMF" signature, "IN;").
vector_seeds() {
  local work=$seeds/vector-subfiles
  mkdir -p "$work" "$seeds/wmf" "$seeds/emf" "$seeds/hpgl"
  "$tool" --dump-subfiles "$work" "$here/sample/vector-demo.course" "$seeds/vector-demo.vcc"
  for f in "$work"/*; do
    if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = d7cdc69a ]; then cp "$f" "$seeds/wmf/"; fi
    if [ "$(od -An -c -j 40 -N 4 "$f" | tr -d ' \n')" = EMF ]; then cp "$f" "$seeds/emf/"; fi
    if [ "$(head -c 3 "$f" | tr -d '\000')" = "IN;" ]; then cp "$f" "$seeds/hpgl/"; fi
  done
}

# Wave files for the RIFF reader: tones of several layouts, made by the course builder.
audio_seeds() {
  local out=$1 work=$seeds/audio-course
  mkdir -p "$out" "$work"
  cat >"$work/audio.course" <<'COURSE'
subfile mono8.wav tone 8000 1 8 20
subfile stereo16.wav tone 22050 2 16 10
subfile deep24.wav tone 44100 2 24 5
booklist none
book SEEDS.NAV
end
COURSE
  "$tool" --dump-subfiles "$out" "$work/audio.course" "$work/audio.vcc"
  # A course needs a book; its file is no seed of the wave reader.
  rm -f "$out/SEEDS.NAV"
}
mkdir -p "$seeds/courses" "$seeds/subfiles"
# Small geometries keep the seeds small and make the chains long.
"$tool" --geometry 24,256,256 --dump-subfiles "$seeds/subfiles" "$sample" "$seeds/courses/sample-256.vcc"
"$tool" --geometry 16,2048,64 "$sample" "$seeds/courses/sample-64.vcc"
"$tool" --geometry 24,256,128 --word-indexes "$sample" "$seeds/courses/sample-indexed.vcc"
# Small pictures of every layout the picture readers take.
"$build/tools/rasterseeds/corvane-raster-seeds" "$seeds/pictures"
document_seeds "$seeds/documents"
vector_seeds
audio_seeds "$seeds/riff"
# Question records: the page files of a course with one question of each kind.
question_seeds() {
  local out=$1 work=$seeds/question-course
  mkdir -p "$out" "$work/pages"
  cat >"$work/questions.course" <<'COURSE'
book QUESTIONS.NAV
  page
    question MC
      name "Capital of France"
      retries 2
      retry-type 2
      font "-16;0;0;0;700;0;0;0;0;0;0;0;0;Arial"
      answer correct 10 "Paris" actions 258 15 513
      answer incorrect 0 "Lyon"
    end
  end
  page
    question TF
      answer correct 1 "True"
      answer incorrect 0 "False"
    end
  end
  page
    question FIB
      answer incorrect 0 "*"
      answer correct 3 "blue" actions 257 513 -2
    end
  end
  page
    question MATCH
      pair "France" "Paris" 2
      pair "Italy" "Rome"
    end
  end
end
COURSE
  "$tool" --dump-subfiles "$work/pages" "$work/questions.course" "$work/questions.vcc"
  # One page of one question a sub-file; the first byte of an input picks the record it is loaded
  # into (0 multiple choice, 1 fill-in, 2 matching) and, with its top bit, saves and reloads it.
  for f in "$work/pages"/*; do
    for kind in 00 01 02 80 81 82; do
      { printf "\\x$kind"; cat "$f"; } >"$out/$(basename "$f")-$kind"
    done
  done
}
question_seeds "$seeds/questions"
# Pictures: a plain 24-bit 2 x 2 bitmap, an RLE8 one with a delta and a bit-field one.
mkdir -p "$seeds/bmp"
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0' >"$seeds/bmp/plain24.bmp"
printf 'BM\x46\0\0\0\0\0\0\0\x3e\0\0\0\x28\0\0\0\x04\0\0\0\x03\0\0\0\x01\0\x08\0\x01\0\0\0\x0c\0\0\0\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\xff\0\xff\0\0\0\x02\0\0\x02\x01\x01\x01\x01\0\0\x09\x01\0\x01' >"$seeds/bmp/rle8.bmp"
printf 'BM\x46\0\0\0\0\0\0\0\x42\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x10\0\x03\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xf8\0\0\xe0\x07\0\0\x1f\0\0\0\x1f\xf8\0\0' >"$seeds/bmp/bitfields.bmp"
# Hotspot records and marker sub-chunks: a record of one triangle with an action chunk of one
# variable, and one marker chunk with a rectangle (see hotspot_fuzz.cpp for the layout).
mkdir -p "$seeds/hotspots"
chunk_header() {  # name, data length
  printf 'CHK\0%-12s' "$1" | tr ' ' '\0'
  printf '\0\0\0\0\x40\0\0\0\xff\xff\xff\xff'
  printf "\\x$(printf %02x "$2")\\0\\0\\0\\x$(printf %02x "$2")\\0\\0\\0"
  printf '\0%.0s' $(seq 1 24)
  printf 'CHK\0'
}
int_record() {  # id (below 256), value (below 256)
  printf "INT\\0\\0\\0\\0\\0\\x$(printf %02x "$1")\\0\\0\\0\\x20\\0\\0\\0\\0\\0\\0\\0\\x04\\0\\0\\0--->\\x$(printf %02x "$2")\\0\\0\\0"
}
{
  printf '\0\x98\0\0\0\x01\0\0\0\x01\0\0\0'
  printf '\x8c\0\0\0\x03\0\0\0\0\0\0\0\x01\0\0\0'
  printf '\0\0\0\0\0\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0\x0a\0\0\0'
  printf '\x60\0\0\0'
  chunk_header ACTION 32
  int_record 0 1
} >"$seeds/hotspots/record"
{
  printf '\x01\x00\x60\x00'
  chunk_header MARKER 32
  int_record 2 40
} >"$seeds/hotspots/marker"
# Widget files: one WEBWIDGET chunk holding the DIV flag, and the same header cut short.
mkdir -p "$seeds/widgets"
{ chunk_header WEBWIDGET 32; int_record 6 1; } >"$seeds/widgets/div"
chunk_header WEBWIDGET 32 >"$seeds/widgets/cut"
# Style sheets: two 192-byte style records (in use, name, kind, typeface, size) and a third cut
# short.
mkdir -p "$seeds/stylesheets"
style_record() {  # name, kind, point size (each below 256)
  printf '\1\0\0\0%s' "$1"; head -c $((64 - ${#1})) /dev/zero
  printf "\\x$(printf %02x "$2")\\0\\0\\0Arial"; head -c 27 /dev/zero
  printf "\\x$(printf %02x "$3")\\0\\0\\0"; head -c 84 /dev/zero
}
# The third record is written whole and then cut: a pipe into head would end the writer with
# SIGPIPE, which pipefail turns into the script's failure.
style_record Cut 2 9 >"$seeds/stylesheets/cut-record"
{ style_record Heading 2 14; style_record Strong 1 10; head -c 100 "$seeds/stylesheets/cut-record"; } >"$seeds/stylesheets/sheet"
rm "$seeds/stylesheets/cut-record"
# Typed answers: an expression or a wildcard pattern, a zero byte, and the learner's text.
mkdir -p "$seeds/regex" "$seeds/wildcard"
printf '^(THE )?COLOU?R$\0THE COLOR' >"$seeds/regex/colour"
printf '.*DOG\0HOT DOG' >"$seeds/regex/dog"
printf '(a|b)*[0-9]+\\.x?\0ab12.' >"$seeds/regex/groups"
printf '^(A|AA)*C\0AAAAAAAAAAAAAAAAAAAAB' >"$seeds/regex/hostile"
printf '~RED~BLUE\0BLUE RED' >"$seeds/wildcard/words"
printf '*A?C*\0XABCY' >"$seeds/wildcard/stars"
printf 'AB*CD\0ABXYCD' >"$seeds/wildcard/middle"
# Server replies and a text part for the mail client.
mkdir -p "$seeds/smtp"
printf '250-first\r\n250 last\r\n' >"$seeds/smtp/multiline"
printf '551 User not local; please try <tutor@example.net>\r\n' >"$seeds/smtp/forward"
printf 'Score\n.\n..two\rend' >"$seeds/smtp/text"
# Templates: a course with a book, a page, an object with a sub-object and every kind of value.
mkdir -p "$seeds/templates"
printf 'OBJECT:COURSE{COURSENAME="c";\nOBJECT:BOOK{NAME=b; // a book\nOBJECT:PAGE{PAGE_NAME="p";\nOBJECT:IMAGE{XPOS=0x10;MEDIA="a\\"b";DC_TRANSITION=2.5;HOTSPOTS="0A0B" "\\101";\nOBJECT:ACTJMP{SUBCHUNK_ID=12400;?BOOL_9=TRUE;};};};};};\n' >"$seeds/templates/course"
printf 'OBJECT:BOOK{OBJECT:PAGE{OBJECT:widget{?BYTEARRAY_5=\\x41\\n;NULL=-1;};};};' >"$seeds/templates/book"
# Template groups: a CACHE.DAT with a description and all three kinds of line, and a group list.
mkdir -p "$seeds/templategroups"
printf '***** Don'"'"'t edit this file! *****\r\n\r\n1.0\r\n\r\n#Sales\r\n#SALES\r\n#about\r\n%%Blank\r\n@title.bmp\r\n&BLANK.CXF\r\n\r\n' >"$seeds/templategroups/cache"
printf 'x\r\n\r\n1.0\r\n\r\n#A\r\n#A\r\n%%a\r\n\r\n#B\r\n#B\r\n&b.cxf\r\n' >"$seeds/templategroups/list"
# Button faces: four bytes of graying style, then a packed bitmap (a 2 x 2 one of 4 bits with a
# black entry, and a 24-bit one).
mkdir -p "$seeds/buttonfaces"
printf '\1\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x04\0\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\xc0\xc0\xc0\0\x01\0\0\0\x10\0\0\0' >"$seeds/buttonfaces/gray4"
printf '\2\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0' >"$seeds/buttonfaces/true24"
# Page lines: the first byte switches the line writer's filters, the rest is the line.
mkdir -p "$seeds/htmllines"
printf '\x3f  <!-- note --> var a = "it'"'"'s  a  document"; // ab\r\n' >"$seeds/htmllines/script"
printf '\x12<p>  two   blanks\tand\ttabs  </p>' >"$seeds/htmllines/squeeze"
# Transfer addresses as the score outputs' URL fields hold them.
mkdir -p "$seeds/urls"
printf 'ftp://files.example.net:2121/scores/result.txt' >"$seeds/urls/ftp"
printf 'http://example.net/upload/a%%20b.txt' >"$seeds/urls/http"
printf 'ftp://user@host/dir/' >"$seeds/urls/user"
# Which seeds each target starts from: whole course files, single chunk-stream sub-files, stored
# documents, or pictures of the target's format.
seeds_of() {
  case $1 in
    course_fuzz | pmt_fuzz) echo "$seeds/courses" ;;
    chunk_fuzz) echo "$seeds/subfiles" ;;
    gif_fuzz | jpeg_fuzz | png_fuzz | tiff_fuzz | pcx_fuzz) echo "$seeds/pictures/${1%_fuzz}" ;;
    richtext_read_fuzz) echo "$seeds/documents" ;;
    bmp_fuzz | dib_convert_fuzz) echo "$seeds/bmp" ;;
    wmf_fuzz | emf_fuzz | hpgl_fuzz) echo "$seeds/${1%_fuzz}" ;;
    hotspot_fuzz) echo "$seeds/hotspots" ;;
    riff_fuzz) echo "$seeds/riff" ;;
    question_fuzz) echo "$seeds/questions" ;;
    style_sheet_fuzz) echo "$seeds/stylesheets" ;;
    regex_fuzz) echo "$seeds/regex" ;;
    wildcard_fuzz) echo "$seeds/wildcard" ;;
    smtp_reply_fuzz) echo "$seeds/smtp" ;;
    template_fuzz) echo "$seeds/templates" ;;
    wid_fuzz) echo "$seeds/widgets" ;;
    template_group_fuzz) echo "$seeds/templategroups" ;;
    button_face_fuzz) echo "$seeds/buttonfaces" ;;
    html_line_fuzz) echo "$seeds/htmllines" ;;
    internet_url_fuzz) echo "$seeds/urls" ;;
  esac
}

# Every input runs under a memory limit: a reader that sizes a buffer by a stored claim instead of
# the bytes behind it is a finding (a single allocation past the limit too). One input allocates
# and frees far less than a 16 MB quarantine, so a use after free is still caught, while the
# default quarantine of 256 MB makes almost every allocation touch fresh pages and slows each
# input several times over.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}
status=0
ran=0
while IFS= read -r target; do
  name=$(basename "$target")
  mkdir -p "$corpus/$name" "$findings/$name"
  from=$(seeds_of "$name")
  # A target without seeds would only ever see what mutation finds from nothing: a seed maker
  # that broke, or a new target nobody gave seeds, is a fault of its own.
  if [ -z "$from" ] || [ -z "$(ls -A "$from" 2>/dev/null)" ]; then
    echo "== $name: no seeds (give it some in scripts/fuzz.sh)" >&2
    status=1
    continue
  fi
  cp "$from"/* "$corpus/$name/"
  echo "== $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=512 -malloc_limit_mb=512 \
      ${CORVANE_FUZZ_SEED:+-seed="$CORVANE_FUZZ_SEED"} -print_final_stats=1 -artifact_prefix="$findings/$name/" "$corpus/$name" >"$findings/$name.log" 2>&1; then
    tail -n 60 "$findings/$name.log" >&2
    echo "== $name: found a problem, see $findings/$name" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$findings/$name.log" | tr '\n' ' '
    echo
  fi
  ran=$((ran + 1))
done < <(find "$build" -type f -name '*_fuzz' -perm -u+x | sort)
expected=$(echo "$fuzz_targets" | wc -w)
if [ "$ran" -ne "$expected" ] && [ "$status" -eq 0 ]; then
  echo "== $ran of $expected fuzz targets ran" >&2
  status=1
fi
echo "== fuzz: $ran targets, status $status"
exit $status
