#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (as root), only when something is missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang pkg-config git ccache python3
          qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev libjpeg-dev libpng-dev libtiff-dev libgif-dev libcurl4-openssl-dev
          xvfb xauth xdotool poppler-utils fonts-dejavu-core fonts-liberation2 fonts-symbola xdg-utils
          libwmf-bin fonts-urw-base35 emf2svg hp2xx qt6-svg-dev)
# Pictures made and decoded by another program, the oracle of the picture tests, and captures of
# the real Xvfb screen (import -window root) in the play-through tests.
packages+=(imagemagick)
# A second writer of the pictures those tests read: Pillow, through the system's python3.
packages+=(python3-pil)
# A third writer of the animations they read: gifsicle.
packages+=(gifsicle)
# A window manager on that screen (openbox), xprop/xwininfo to see it has taken the screen and
# where it put the player's window, and XFixes to hide the pointer where the screen's frame buffer
# is read directly.
packages+=(openbox x11-utils libxfixes3)
# Screen size changes on that screen: xrandr, and the library that makes the modes it switches to.
packages+=(x11-xserver-utils libxrandr2)
# File transfer tests: an FTP server on loopback.
packages+=(python3-pyftpdlib)
# Video playback: Qt Multimedia over GStreamer (GObject's headers for the hook on its stream
# reports), and ffmpeg to make test clips.
packages+=(qt6-multimedia-dev libglib2.0-dev gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav ffmpeg)
# Sound: wave decoding, MIDI synthesis with its SoundFont, and sox for tests.
packages+=(libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont sox)
# A real sound server for the sound tests: a private PulseAudio with a null sink, recorded by parec.
packages+=(pulseaudio pulseaudio-utils)
# The reference regular-expression engine of the answer matcher's tests and benchmark.
packages+=(libpcre2-dev)
# Web pages inside courses: Qt WebEngine (optional at build time; the tests' page server is python3).
packages+=(qt6-webengine-dev)
# Mail: the tests start their own SMTP sink (aiosmtpd) and a private postfix on 127.0.0.1. The
# answer "No configuration" leaves postfix without a main.cf, so no system mail service starts.
packages+=(python3-aiosmtpd postfix)
# File transfers: the tests start pyftpdlib and a private vsftpd (own port, folder and
# configuration) on 127.0.0.1; the system's FTP service is never used.
packages+=(vsftpd)
# A local user's password for that vsftpd is hashed by openssl in the accented-login test.
packages+=(openssl)
# Exported HTML pages: loaded by a headless browser in tests.
packages+=(chromium)
# The course format's description is checked as a Markdown viewer shows it: cmark-gfm renders its
# tables, and plain cmark shows what a viewer without tables makes of them.
packages+=(cmark cmark-gfm)
# A test program that hangs writes the stacks of its threads before it is ended: gdb takes them.
packages+=(gdb)
# The locale sources the tests compile a Turkish locale (letter case that is not ASCII's), a
# German one (a comma as the decimal mark, a clock without AM/PM) and a French one from.
packages+=(locales)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The Turkish single-byte locale of the letter-case tests, compiled once here (as root) so that
# the tests need not compile it themselves.
if [ "$(id -u)" -eq 0 ] && ! locale -a 2>/dev/null | grep -qix 'tr_TR.iso88599'; then
  localedef -i tr_TR -f ISO-8859-9 tr_TR.ISO-8859-9 || echo "setup: could not compile tr_TR.ISO-8859-9" >&2
fi
# The German locale of the score-file tests (numbers written with a decimal comma), likewise.
if [ "$(id -u)" -eq 0 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not compile de_DE.UTF-8" >&2
fi
# The French locale of the start-time tests (month names that are not ASCII), likewise.
if [ "$(id -u)" -eq 0 ] && ! locale -a 2>/dev/null | grep -qix 'fr_FR.utf8'; then
  localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || echo "setup: could not compile fr_FR.UTF-8" >&2
fi
