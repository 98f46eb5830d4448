// Writes the worked example of worked_example.h into every file that holds it (the data files,
// and each document's session in its own form), and names each file that it changed.
//   write_worked_example SOURCE_DIR
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "read_file.h"
#include "worked_example_files.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: write_worked_example SOURCE_DIR\n";
        return 2;
    }
    int status = 0;
    for (const worked_example_files::File& f : worked_example_files::files) {
        const std::string path = std::string(argv[1]) + "/" + f.path;
        try {
            const std::string text = read_file(path);
            const std::string follows = f.follows(text);
            if (follows == text) {
                continue;
            }
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << follows;
            out.close();
            if (!out) {
                std::cerr << "write_worked_example: cannot write " << path << "\n";
                status = 1;
                continue;
            }
            std::cout << "written: " << f.path << "\n";
        } catch (const std::exception& e) {
            std::cerr << "write_worked_example: " << f.path << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}
