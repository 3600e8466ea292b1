#!/usr/bin/env bash
# Writes the small sound files that the sound tests play: a WAV tone, an MP3 tone and a
# MIDI tune. The results are committed under tests/fixtures/sound/, so building and
# testing never need this script; run it again only to change the fixtures.
# Needs sox with MP3 support (Debian: sox libsox-fmt-mp3).
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/sound"
mkdir -p "$out"

# A 0.4 s 440 Hz tone, 16 kHz mono 16-bit: short enough to keep the file small, long
# enough to be heard and to show in recorded samples.
sox -n -r 16000 -c 1 -b 16 "$out/tone.wav" synth 0.4 sine 440 vol 0.5

# A 1.5 s 660 Hz tone at a low bit rate: long enough for a test to pause and resume it
# before it ends by itself.
sox -n -r 22050 -c 1 -C 32 "$out/tone.mp3" synth 1.5 sine 660 vol 0.5

# A format 0 MIDI file, written byte by byte: 96 ticks per quarter note at the default
# tempo of 120 beats per minute, a piano playing C, E and G, a quarter note each.
midi_track=(
  '\x00\xc0\x00'                     # program change: acoustic grand piano
  '\x00\x90\x3c\x64' '\x60\x80\x3c\x40' # C4 on, off after 96 ticks
  '\x00\x90\x40\x64' '\x60\x80\x40\x40' # E4
  '\x00\x90\x43\x64' '\x60\x80\x43\x40' # G4
  '\x00\xff\x2f\x00'                 # end of track
)
track="$(printf '%s' "${midi_track[@]}")"
track_length=$(printf "$track" | wc -c)
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60'
  printf 'MTrk'
  printf "\\x$(printf %02x $((track_length >> 24 & 255)))\\x$(printf %02x $((track_length >> 16 & 255)))"
  printf "\\x$(printf %02x $((track_length >> 8 & 255)))\\x$(printf %02x $((track_length & 255)))"
  printf "$track"
} > "$out/tune.mid"

ls -l "$out"
