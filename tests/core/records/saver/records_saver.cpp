// A trainer's end of training, as a process of its own: reads Records.dat in
// the working directory, then offers one result to it and saves.
//   records_saver <name> <typed> <seconds> <lock wait ms>
// Prints the row taken ("row 0") or the message the user would see, and
// exits with 0 after a save that did not fail.
#include "core/records/record_table.h"
#include "core/text/app_error.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: records_saver <name> <typed> <seconds> <lock wait ms>\n");
        return 2;
    }
    try {
        RecordBook book(RecordsFileName, std::chrono::milliseconds(std::atoi(argv[4])));
        book.Load();
        book.AddResult(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
        std::printf("row %d\n", book.NewRecordRow());
        return 0;
    } catch (const AppError& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
