// The platform's style with the few hints the trainer needs changed.
#pragma once

#include <QProxyStyle>

class TrainerStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        // Alt alone must not pull the keyboard into the menu bar: the user is typing.
        case SH_MenuBar_AltKeyNavigation:
            return 0;
        // Dialog buttons carry their text only, as on the desktop the trainer
        // was designed for; looking their icons up in the theme also slows the start.
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};
