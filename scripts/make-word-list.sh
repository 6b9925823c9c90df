#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes Words.txt, the real Russian words the word lines are made of, from
# Debian's hunspell-ru dictionary (run by the build):
#   sh make-word-list.sh DIC AFF OUTPUT
#
# unmunch (hunspell-tools) expands every dictionary entry to its word forms.
# Kept are the forms of lower-case Russian letters (а-я, ё) only, which drops
# names, abbreviations in capitals (кВт) and anything with a hyphen; a form
# of two letters or more must hold a vowel, which drops abbreviations such as
# кг and мм.
#
# No frequency list is packaged, so common words are told from rare ones by
# their length: a word's rank is its number of letters, and a form that is
# not itself a dictionary entry (кошками of кошка) counts two letters longer.
# The list is in rank order, ties in alphabetical order, and holds the ranks
# up to RANK_LIMIT: the entries of up to eight letters and the other forms of
# up to six. Longer words are rarer and are not needed to fill a line.
#
# Output: Windows-1251, one word a line, LF, after a header of '#' lines
# with the dictionary's notice (a modified version of it, as its licence
# asks us to say).
set -eu

RANK_LIMIT=8

if [ $# -ne 3 ]; then
  echo "usage: make-word-list.sh DIC AFF OUTPUT" >&2
  exit 2
fi
dic=$1
aff=$2
out=$3
LC_ALL=C
export LC_ALL

for file in "$dic" "$aff"; do
  [ -r "$file" ] || { echo "make-word-list.sh: cannot read $file (install hunspell-ru)" >&2; exit 1; }
done
unmunch=${UNMUNCH:-unmunch}
command -v "$unmunch" > /dev/null || { echo "make-word-list.sh: unmunch not found (install hunspell-tools)" >&2; exit 1; }

# The dictionary says its encoding in the affix file (SET UTF-8 in Debian 12's).
encoding=$(sed -n 's/^SET[[:space:]]*\([^[:space:]]*\).*/\1/p' "$aff" | head -n 1)
[ -n "$encoding" ] || encoding=ISO8859-1  # hunspell's default without SET

tmp=$(mktemp -d "${TMPDIR:-/tmp}/stukotei-words.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT

# unmunch writes the forms on stdout and a trace of its parsing on stderr.
"$unmunch" "$dic" "$aff" > "$tmp/forms" 2> "$tmp/unmunch.log" ||
  { cat "$tmp/unmunch.log" >&2; echo "make-word-list.sh: unmunch failed" >&2; exit 1; }
# The entries themselves, without their affix flags; the first line is their count.
tail -n +2 "$dic" | sed 's,/.*,,; s/[[:space:]]*$//' > "$tmp/entries"
for list in forms entries; do
  iconv -f "$encoding" -t UTF-8 "$tmp/$list" > "$tmp/$list.utf8"
done

# Lower-case Russian letters in UTF-8 bytes: а-п D0 B0-BF, р-я D1 80-8F, ё D1 91.
lower=$(printf '^(\320[\260-\277]|\321[\200-\217]|\321\221)+$')
for list in forms entries; do
  grep -E "$lower" "$tmp/$list.utf8" | iconv -f UTF-8 -t CP1251 > "$tmp/$list.1251" || true
done
[ -s "$tmp/forms.1251" ] || { echo "make-word-list.sh: unmunch gave no lower-case Russian words" >&2; exit 1; }

# Vowels in Windows-1251: а е ё и о у ы э ю я.
vowel=$(printf '[\340\345\270\350\356\363\373\375\376\377]')
awk -v limit="$RANK_LIMIT" -v vowel="$vowel" '
  FNR == NR { entry[$0] = 1; next }
  length($0) == 1 || $0 ~ vowel {
    rank = length($0) + ($0 in entry ? 0 : 2)
    if (rank <= limit) print rank "\t" $0
  }' "$tmp/entries.1251" "$tmp/forms.1251" |
  sort -u -t "$(printf '\t')" -k1,1n -k2,2 | cut -f2 > "$tmp/words"

{
  cat <<'NOTICE'
# Words.txt: Russian word forms for the word lines of Stukotei, Windows-1251,
# one a line, the preferred (shorter) words first.
#
# This is a modified version of the Russian hunspell dictionary of Debian's
# hunspell-ru package: its entries expanded to word forms with unmunch,
# filtered to lower-case Russian words, reordered and cut short by
# scripts/make-word-list.sh.
#
# Copyright (c) 1997-2008 Alexander I. Lebedev
# All rights reserved.
#
# Redistribution and use in source and binary forms, with or without
# modification, are permitted provided that the following conditions
# are met:
# * Redistributions of source code must retain the above copyright
#   notice, this list of conditions and the following disclaimer.
# * Redistributions in binary form must reproduce the above copyright
#   notice, this list of conditions and the following disclaimer in the
#   documentation and/or other materials provided with the distribution.
# * Modified versions must be clearly marked as such.
# * The name of Alexander I. Lebedev may not be used to endorse or promote
#   products derived from this software without specific prior written
#   permission.
#
# THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
# AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
# IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
# ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS BE
# LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
# CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
# SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
# INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
# CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
# ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
# POSSIBILITY OF SUCH DAMAGE.
NOTICE
  cat "$tmp/words"
} > "$tmp/Words.txt"
# A build stopped half-way never leaves a half-written list under the real name.
mv -f -- "$tmp/Words.txt" "$out"
