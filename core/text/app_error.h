// The one kind of failure the trainer shows to the user: a message in an
// error box. Start-up ends after it; inside an event handler the program goes on.
#pragma once

#include "core/text/text.h"

#include <stdexcept>

class AppError : public std::runtime_error {
public:
    // `message` is Windows-1251 text, as it will appear in the box.
    explicit AppError(const Text& message) : std::runtime_error(message) {}
    Text Message() const { return what(); }

    static AppError CannotOpen(const Text& fileName) { return AppError("Cannot open file " + fileName); }
    static AppError CannotCreate(const Text& fileName) { return AppError("Cannot create file " + fileName); }
};

// The text of the error box: a full stop is added when the message is not
// empty and its last byte sorts after '.'.
Text ErrorBoxText(const Text& message);
