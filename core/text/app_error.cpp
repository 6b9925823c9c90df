/*
 * Decides by the last byte of a message whether to append a full stop.
 */
#include "core/text/app_error.h"

Text ErrorBoxText(const Text& message)
{
    // Compared as unsigned, since Cyrillic bytes above 127 would be negative where char is signed.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}
