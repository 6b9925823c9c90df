/*
 * Hands the command line to RunTrainer and exits with its result.
 */
#include "ui/main/application.h"

int main(int argc, char* argv[])
{
    return RunTrainer(argc, argv);
}
