// F10 opens the menu bar at its first item, as on every desktop: the arrows
// move, Enter chooses, Escape closes it and gives the keys back to the window.
// Alt alone stays off, so that a stray Alt cannot take the keys mid-training.
#pragma once

class QMenuBar;

void OpenMenuWithF10(QMenuBar* bar);
