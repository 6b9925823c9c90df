// A learner's text made typable on the Russian layout: what the keyboard
// cannot type is changed into what it types, or left out, and counted.
#pragma once

#include "core/text/text.h"
#include "core/texts/text_encoding.h"

#include <cstddef>
#include <string_view>
#include <variant>

struct PreparedText {
    // Windows-1251: paragraphs joined by '\n', words by single spaces; only
    // what the Russian layout types (Russian letters with ё, digits, the
    // space and ! " № ; % : ? * ( ) _ + - = . , \ /).
    Text text;
    // Characters of the source turned into what the keyboard types
    // («» „“ → ", — – → -, … → ..., the no-break and thin spaces, soft
    // hyphens and line breaks inside paragraphs).
    std::size_t changed = 0;
    // Characters the layout cannot type, left out (Latin letters,
    // @ # $ & [ ] { } < > ' ` ~ ^ |, other scripts and signs).
    std::size_t leftOut = 0;
    EncodingGuess encoding;
};

enum class TextProblem {
    Binary,          // no text at all
    UnknownEncoding, // none of the encodings read
    NothingToType,   // a text, but nothing of it the layout types
    // Letters of another alphabet only (an English text): what is left, the
    // digits and marks between its words, is no text to type.
    NoRussianLetters,
};

// Paragraphs: a blank line or an indented line starts one, and a line break
// inside a paragraph is a space; a text with neither marker, or with a line
// longer than any wrapped text has (100 characters), keeps every line a
// paragraph of its own.
std::variant<PreparedText, TextProblem> PrepareText(std::string_view bytes);
std::variant<PreparedText, TextProblem> PrepareText(std::string_view bytes, EncodingGuess encoding);

// What to tell the learner (Windows-1251); `source` names the text:
// "Файл «Книга.txt»" or "Текст в буфере обмена".
Text ProblemMessage(TextProblem problem, const Text& source);

// What the window says when a text opens: "Текст открыт. Заменено знаков:
// 12, пропущено: 3." (the counts of PreparedText).
Text PreparationReport(const PreparedText& text);
