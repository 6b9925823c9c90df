#!/usr/bin/env python3
"""Writes the trainer's two text files into data/.

Default.txt: frequent letter sequences of Russian, one per line.
Records.dat: the empty record table, ten entries of name, score, characters
and speed.

Both are Windows-1251 with CR LF after every line, as the trainer reads and
writes them.

    python3 scripts/make-texts.py [output-dir]
"""

import os
import sys

# Two-letter sequences, most frequent in running Russian text first.
BIGRAMS = """
ст но то на ен ов ни ра во ко ро ре по пр ал ан ер ос ли ел го ор та ол он ет
ка ес ат ва ла ие ле ит ин ти ск ом ог ны ль не ак ть од ый ри ло де ве ем ед
ая ой ам ми ма ки ся ил ме ар ее ве ви ег за ез ни ар ас ев ис ий ок ую ую ым
их ых ой ей ую ий ух ач ощ ущ ящ ющ еш иш уш еч ич оч ач ещ ищ
"""

# Three-letter sequences.
TRIGRAMS = """
сто ени ост ого ств про ова тор ани ния пре ать его что ель тов енн ста ние
ист при ные ных ный ает вер нов ско тел рас ото ное ена ком отр ере ого
ной пол ред раз ска вет кот пер ами ова ело ено ова обо вал лен тра ром нос
ого оро ова ожн нно льн тер дел ции ция ати ано ста ели али сти ове ват ель
ждо шка чес ческ ывать ться тся ище ище ущий ющий ящий авш
"""

# Short frequent words.
WORDS = """
и в не на я он что с а как это по но они к у мы из за вы так же от бы то все
она о мне уже был вот нет да его до ты если или ни быть него вас опять уж вам
ведь там потом себя ничего ей может тут где есть надо ней для тебя их чем была
сам чтоб без будто чего раз тоже себе под будет ж тогда кто этот того потому
этого какой совсем ним здесь этом один почти мой тем чтобы сейчас были куда
зачем всех никогда можно при наконец два об другой хоть после над больше тот
через эти нас про всего них какая много разве три эту моя впрочем хорошо свою
этой перед иногда лучше чуть том нельзя такой им более всегда конечно всю
между время жизнь день рука работа слово место вопрос дом сторона страна мир
случай голова сила конец вид часть город женщина деньги земля машина вода
отец час право нога дверь образ история власть закон война голос книга ночь
стол имя область число народ жена группа суд начало свет пора путь душа
уровень форма связь минута улица вечер мысль дорога мать месяц язык любовь
взгляд мама век школа цель друг лицо глаз утро окно небо море лес поле река
снег хлеб сад чай сон год раз лет мало очень рано поздно быстро тихо вместе
знать видеть думать сказать говорить жить идти стать мочь хотеть дать взять
сделать понять ждать ответ письмо память сердце правда слово дело брат сестра
"""


def entries():
    seen, out = set(), []
    for block in (BIGRAMS, TRIGRAMS, WORDS):
        for entry in block.split():
            # Only the 32 letters the trainer teaches: no Latin, no "ё".
            if entry in seen or not all("а" <= ch <= "я" for ch in entry):
                continue
            seen.add(entry)
            out.append(entry)
    return out


def write_lines(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1251") + b"\r\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    os.makedirs(out_dir, exist_ok=True)
    sequences = entries()
    write_lines(os.path.join(out_dir, "Default.txt"), sequences)
    write_lines(os.path.join(out_dir, "Records.dat"), ["Неизвестный", "0", "0", "0"] * 10)
    print(f"Default.txt: {len(sequences)} sequences; Records.dat: 10 entries")


if __name__ == "__main__":
    main()
