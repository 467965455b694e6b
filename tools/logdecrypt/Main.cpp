// linkora-logdecrypt: prints a program log with its encrypted debug lines in plain text.
//   linkora-logdecrypt [log file]    (standard input when no file is named)
#include "LogDecrypt.h"

#include <fstream>
#include <iostream>

int main (int argc, char** argv)
{
    std::ifstream file;
    if (argc > 1)
    {
        file.open (argv[1]);
        if (! file)
        {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 1;
        }
    }
    std::istream& in = argc > 1 ? file : std::cin;
    std::string line;
    while (std::getline (in, line))
    {
        const std::string out = Linkora::LogDecrypt::decryptLine (line);
        std::cout << out;
        if (out.empty() || out.back() != '\n')
            std::cout << '\n';
    }
    return 0;
}
