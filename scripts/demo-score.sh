#!/usr/bin/env bash
# The end of a tracked test as a person meets it: a mail sink (aiosmtpd) and an FTP server
# (pyftpdlib) start on 127.0.0.1, sample/score-demo.course.in is built with a score folder and the
# server's folder filled in, and the player runs under Xvfb with a private profile that names the
# mail server. xdotool starts the test and presses one answer of each question (the answers are
# shuffled in a test); the player leaves the test when it closes after its screenshot, which asks
# the test's end question. CORVANE_AUTO_ANSWER answers the login ("Smith"), "Test Complete" and
# the Score window; the automatic mail and upload run by themselves, off screen. Afterwards the tracking file, the mail with
# it attached and the uploaded copy are checked, and the player's screenshot is kept.
#   scripts/demo-score.sh [build folder] [out folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
out=${2:-$build/demo/score-demo}
mkdir -p "$out"
work=$(mktemp -d)
mkdir -p "$work/scores" "$work/ftp/inbox"  # the sink makes its own Maildir

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

smtp_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m aiosmtpd -n -l "127.0.0.1:$smtp_port" -c aiosmtpd.handlers.Mailbox "$work/mail" >"$out/sink.log" 2>&1 &
pids+=($!)
/usr/bin/python3 -B "$here/src/scoring/net/testing/ftp_server.py" "$work/ftp" "$out/ftp-commands.log" >"$work/ftp.port" 2>"$out/ftp.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/ftp.port" ] && break; sleep 0.1; done
ftp_port=$(head -n 1 "$work/ftp.port")
echo "demo-score: mail sink on port $smtp_port, FTP on port $ftp_port"
for _ in $(seq 100); do /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $smtp_port), 1)" 2>/dev/null && break; sleep 0.1; done

# The course, with its folders.
sed -e "s|@SCORE_FOLDER@|$work/scores|" -e "s|@FTP_FOLDER@|ftp://127.0.0.1:$ftp_port/inbox|" \
  "$here/sample/score-demo.course.in" >"$work/score-demo.course"
"$build/tools/coursebuilder/corvane-coursebuild" "$work/score-demo.course" "$work/score-demo.vcc" >/dev/null

# A profile of its own: the mail server and its port.
cat >"$work/profile.conf" <<EOF
[Software\\HalvenWorks\\Halvenworks\\Scoring]
SMTPServer = sz:127.0.0.1
[Software\\HalvenWorks\\Halvenworks\\TechSupport]
SmtpPort = dword:$smtp_port
EOF

display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

shot="$out/score-demo.png"
rm -f "$shot"
CORVANE_PROFILE="$work/profile.conf" QT_QPA_PLATFORM=xcb CORVANE_AUTO_ANSWER="text=Smith,ok,ok" \
  CORVANE_SCREENSHOT="$shot" CORVANE_SCREENSHOT_MS=9000 \
  "$build/bin/corvane" "$work/score-demo.vcc" 2>"$out/player.log" &
player=$!
pids+=($player)
window=$(xdotool search --sync --onlyvisible --pid "$player" | head -n 1)
sleep 2.5  # the first page shows
xdotool mousemove --window "$window" 120 136 click 1
sleep 2    # the test's page shows
xdotool mousemove --window "$window" 95 120 click 1    # the first question's first answer
sleep 0.5
xdotool mousemove --window "$window" 190 300 click 1   # the second question's second answer
wait "$player" || true

status=0
grep -q "dialog: Login -> text=Smith" "$out/player.log" || { echo "demo-score: the login was not answered" >&2; status=1; }
file=$(ls "$work/scores" | head -n 1)
if [ -z "$file" ]; then
  echo "demo-score: no tracking file" >&2
  exit 1
fi
cp "$work/scores/$file" "$out/"
echo "demo-score: tracking file $file:"
cat "$out/$file"
if cmp -s "$work/scores/$file" "$work/ftp/inbox/$file"; then
  echo "demo-score: uploaded to ftp://127.0.0.1:$ftp_port/inbox/$file"
else
  echo "demo-score: the upload did not arrive" >&2
  status=1
fi
mail=$(ls "$work/mail/new" 2>/dev/null | head -n 1 || true)
if [ -n "$mail" ] && /usr/bin/python3 - "$work/mail/new/$mail" "$work/scores/$file" <<'PY'
import email, sys
msg = email.message_from_bytes(open(sys.argv[1], "rb").read())
attached = [p.get_payload(decode=True) for p in msg.walk() if p.get_filename()]
print("demo-score: mail", repr(msg["Subject"]), "to", msg["To"])
sys.exit(0 if attached and attached[0] == open(sys.argv[2], "rb").read() else 1)
PY
then
  cp "$work/mail/new/$mail" "$out/score-report.eml"
  echo "demo-score: mailed with the file attached"
else
  echo "demo-score: the mail did not arrive with the file" >&2
  status=1
fi
[ -s "$shot" ] || { echo "demo-score: no screenshot" >&2; status=1; }
echo "demo-score: $out"
exit $status
