/*
 * Reports an error to the user in a modal box, or hands the text to a hook when one is set.
 */
#include "ui/shell/error_box.h"

#include "core/text/app_error.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"

#include <cstdio>

const QString ApplicationTitle = QStringLiteral("Стукотей");

namespace {
ErrorBoxHook& Hook()
{
    static ErrorBoxHook hook;
    return hook;
}
}  // namespace

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook)
{
    // Passing an empty hook brings the modal box back.
    return std::exchange(Hook(), std::move(hook));
}

void ShowException(const Text& message)
{
    const QString text = ToQString(ErrorBoxText(message));
    std::fprintf(stderr, "stukotei: %s\n", text.toUtf8().constData());
    // Flushed first, because exec returns only once the box is closed.
    std::fflush(stderr);
    if (Hook()) {
        Hook()(text);
        return;
    }
    FixedMessageBox box(QMessageBox::Critical, ApplicationTitle, text);
    box.exec();
}
