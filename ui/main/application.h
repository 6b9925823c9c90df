#pragma once

// Starts the trainer: creates the four windows in their order, runs the
// message loop until the main window closes, and returns the exit code (0,
// also after a failure at start-up).
int RunTrainer(int argc, char* argv[]);
