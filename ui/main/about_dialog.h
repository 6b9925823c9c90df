// "О программе": the box that names the program and its makers.
#pragma once

class QWidget;

void ShowAboutBox(QWidget* parent);
