// The platform's style with the few hints the trainer needs changed.
#pragma once

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>

// Set on the menu bar while F10 opens it and while it stays open.
inline constexpr char KeyboardMenuProperty[] = "stukoteiKeyboardMenu";
inline constexpr int KeyboardMenuOpening = 2;
inline constexpr int KeyboardMenuOpen = 1;

class TrainerStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        // Alt alone must not pull the keyboard into the menu bar: the user is
        // typing. Opened with F10, the menu bar answers its keys while it
        // has the keys or one of its menus is open.
        case SH_MenuBar_AltKeyNavigation: {
            const int state = widget ? widget->property(KeyboardMenuProperty).toInt() : 0;
            return state == KeyboardMenuOpening
                   || (state == KeyboardMenuOpen && (widget->hasFocus() || QApplication::activePopupWidget()));
        }
        // Dialog buttons carry their text only, as on the desktop the trainer
        // was designed for; looking their icons up in the theme also slows the start.
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};
